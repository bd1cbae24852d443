/*
 * Provides the common frame of the entry pages that proceed by steps: banner, stepper, one
 * scrolled page per step and a button bar. construire builds it from a configuration and the step
 * widgets; from then on m_etape is the index shared by the stack and the stepper. afficherEtape
 * changes the step and actualiserCadre derives the titles and buttons from it, while a resize goes
 * through placerBarre and actualiserCadre. setEnregistrement marks a save in progress, and
 * fermerApresEnregistrement announces the save and closes the page.
 */
#include "pages/statistics/statistiques_etapes_page.h"

#include "pages/statistics/statistiques_style.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unsaved_typing.h"
#include "widgets/responsive_scaffold.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One line that ends with an ellipsis when the text is wider than the label.
class LigneElidee : public PlainLabel {
public:
    using PlainLabel::PlainLabel;

    // The width of 40 replaces that of the full text, so a long title cannot force the banner
    // wider than the window.
    QSize minimumSizeHint() const override { return {40, PlainLabel::minimumSizeHint().height()}; }

protected:
    // The text is shortened only while painting: text() keeps the full title, and each new width
    // gets its own ellipsis.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

} // namespace

// Leaves the widgets to construire. A resize can come before that, which is why placerBarre and
// actualiserCadre test m_barre and m_stepper first.
StatistiquesEtapesPage::StatistiquesEtapesPage(QWidget* parent) : QWidget(parent) {}

void StatistiquesEtapesPage::construire(Config config, const QList<QWidget*>& etapes, const QList<BusyButton*>& extras,
                                        QWidget* actionBarre)
{
    m_config = std::move(config);
    const ColorScheme& c = Theme::colors();
    m_corps = new QWidget;
    m_corps->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(m_corps);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    auto* banniere = new QFrame(m_corps);
    banniere->setObjectName(QStringLiteral("banniere"));
    StatistiquesStyle::cadre(banniere, c.primaryContainer, 16);
    auto* bandeau = new QHBoxLayout(banniere);
    bandeau->setContentsMargins(16, 12, 16, 12);
    bandeau->setSpacing(12);
    if (!m_config.iconeBanniere.isNull()) {
        auto* icone = new QLabel(banniere);
        icone->setPixmap(m_config.iconeBanniere.pixmap(28, 28));
        bandeau->addWidget(icone);
    }
    auto* textes = new QVBoxLayout;
    textes->setSpacing(2);
    m_titre = new LigneElidee(QString(), banniere);
    m_titre->setFont(Theme::titleMedium());
    QPalette palette = m_titre->palette();
    palette.setColor(QPalette::WindowText, c.onPrimaryContainer);
    m_titre->setPalette(palette);
    m_titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_titre->setObjectName(QStringLiteral("banniereTitre"));
    m_titre->setMinimumWidth(40);
    m_sousTitre = StatistiquesStyle::texte(QString(), Theme::bodySmall(), c.onPrimaryContainer, banniere);
    m_sousTitre->setObjectName(QStringLiteral("banniereSousTitre"));
    m_sousTitre->setWordWrap(true);
    textes->addWidget(m_titre);
    textes->addWidget(m_sousTitre);
    bandeau->addLayout(textes, 1);
    column->addWidget(banniere);

    m_stepper = new StatistiquesStepper(m_config.etapes, [this](int etape) { surEntete(etape); }, m_corps);
    column->addWidget(m_stepper);

    m_pile = new QStackedWidget(m_corps);
    // etapes must follow the order of m_config.etapes, because one index selects both the title in
    // the stepper and the page in the stack.
    for (QWidget* page : etapes) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(page);
        m_pile->addWidget(scroll);
    }
    column->addWidget(m_pile, 1);

    m_precedent = StatistiquesStyle::boutonContour(QStringLiteral("Précédent"),
                                                   MaterialIcon::icon(MaterialIcon::Kind::arrowBack, c.primary, 18), m_corps);
    m_precedent->setObjectName(QStringLiteral("precedent"));
    m_suivant = StatistiquesStyle::bouton(m_libelleSuivant, QIcon(), m_corps);
    m_suivant->setObjectName(QStringLiteral("suivant"));
    // The extras get their places in placerBarre, which also moves them when the bar changes
    // shape.
    m_extras = extras;
    connect(m_precedent, &QPushButton::clicked, this, [this] {
        if (m_etape > 0)
            afficherEtape(m_etape - 1);
    });
    connect(m_suivant, &QPushButton::clicked, this, [this] { surSuivant(); });
    m_barre = new QWidget(m_corps);
    m_grilleBarre = new QGridLayout(m_barre);
    m_grilleBarre->setContentsMargins(0, 0, 0, 0);
    m_grilleBarre->setSpacing(8);
    column->addWidget(m_barre);

    ResponsiveScaffold::Config frame;
    auto* appBar = new AppBar(m_config.titre);
    if (actionBarre)
        appBar->addActionWidget(actionBarre);
    frame.appBar = appBar;
    frame.body = m_corps;
    frame.maxContentWidth = 1180;
    frame.onSave = [this] { surEnregistrer(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ResponsiveScaffold(frame, this);
    layout->addWidget(m_scaffold);
    // The page stack focuses the page it shows: the frame takes it, so Ctrl+S saves at once.
    setFocusProxy(m_scaffold);
    // Needs the buttons created above. afficherEtape then clamps m_etape and fills the banner and
    // the button labels.
    placerBarre();
    afficherEtape(m_etape);
}

// Returns the step widget itself and not the scroll area around it. An index outside the stack
// gives null.
QWidget* StatistiquesEtapesPage::pageEtape(int etape) const
{
    auto* scroll = qobject_cast<QScrollArea*>(m_pile->widget(etape));
    return scroll ? scroll->widget() : nullptr;
}

// Clamps the index: with 4 steps, 7 becomes 3 and -1 becomes 0. The configuration must name at
// least one step for these bounds to hold. surEtapeAffichee comes last, when the frame already
// shows the step, and is called even if the step did not change.
void StatistiquesEtapesPage::afficherEtape(int etape)
{
    m_etape = qBound(0, etape, static_cast<int>(m_config.etapes.size()) - 1);
    if (m_pile)
        m_pile->setCurrentIndex(m_etape);
    actualiserCadre();
    surEtapeAffichee();
}

void StatistiquesEtapesPage::actualiserCadre()
{
    if (!m_stepper)
        return;
    const int nombre = static_cast<int>(m_config.etapes.size());
    m_titre->setText(banniereTitre());
    m_sousTitre->setText(banniereTexte());
    m_stepper->actualiser(m_etape, largeurCorps() >= m_config.largeurTitres);
    m_precedent->setEnabled(m_etape >= 1);
    const bool derniere = m_etape == nombre - 1;
    const ColorScheme& c = Theme::colors();
    // While the button is busy its label and icon are left alone; setEnregistrement calls this
    // method again once the save is over.
    if (!m_suivant->isBusy()) {
        m_suivant->setText(derniere ? m_config.libelleFinal : m_libelleSuivant);
        m_suivant->setIcon(derniere ? m_config.iconeFinale
                                    : MaterialIcon::icon(MaterialIcon::Kind::arrowForward, c.onPrimary, 18));
    }
}

// The busy state is taken off before actualiserCadre, which would otherwise skip the button.
// During a save the frame gets an empty save function, so that Ctrl+S does not start a second one.
void StatistiquesEtapesPage::setEnregistrement(bool enCours)
{
    m_enregistrement = enCours;
    m_suivant->setBusy(enCours);
    if (!enCours)
        actualiserCadre();
    m_scaffold->setOnSave(enCours ? std::function<void()>() : std::function<void()>([this] { surEnregistrer(); }));
}

// The signal goes out before the pop, because the opener reads its flag as soon as the push has
// ended. The test of top() keeps the page from closing another one that lies above it.
void StatistiquesEtapesPage::fermerApresEnregistrement()
{
    Q_EMIT enregistre();
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}

void StatistiquesEtapesPage::message(const QString& text) const
{
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({text, std::nullopt, std::nullopt, 4000, false});
}

// Takes the entry as it stands now as the reference, so it must be called after the fields are
// filled. saisie runs again at each check; a value typed and then put back compares equal, so no
// loss is reported.
void StatistiquesEtapesPage::retenirSaisieOuverte(QString perdu, std::function<SqlRow()> saisie)
{
    const SqlRow ouverte = saisie();
    UnsavedTyping::declare(this, [perdu = std::move(perdu), saisie = std::move(saisie), ouverte]() -> std::optional<QString> {
        if (saisie() == ouverte)
            return std::nullopt;
        return perdu;
    });
}

// 1180 is also the maxContentWidth given to the scaffold, and the two must change together: a page
// 1400 wide still counts as 1180.
int StatistiquesEtapesPage::largeurCorps() const
{
    return qMin(width(), 1180);
}

void StatistiquesEtapesPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placerBarre();
    actualiserCadre();
}

void StatistiquesEtapesPage::placerBarre()
{
    if (!m_barre)
        return;
    // 32 is the left and right margin of the column, 16 each: a page 1400 wide leaves 1180 - 32 =
    // 1148 for the bar.
    const int etroite = largeurCorps() - 32 < m_config.largeurBarreEtroite ? 1 : 0;
    if (etroite == m_barreEtroite)
        return;
    m_barreEtroite = etroite;
    // Deleting an item frees only the layout's own record; the buttons live on and are added again
    // below.
    while (QLayoutItem* item = m_grilleBarre->takeAt(0))
        delete item;
    // Stretch factors outlive the removed items, so an old stretch column would still push the
    // buttons apart. Six columns cover a bar with up to three extras.
    for (int i = 0; i < 6; ++i)
        m_grilleBarre->setColumnStretch(i, 0);
    if (etroite) {
        m_grilleBarre->addWidget(m_precedent, 0, 0);
        m_grilleBarre->addWidget(m_suivant, 0, 1);
        for (int i = 0; i < m_extras.size(); ++i)
            m_grilleBarre->addWidget(m_extras[i], 1, i);
        m_grilleBarre->setColumnStretch(0, 1);
        m_grilleBarre->setColumnStretch(1, 1);
        return;
    }
    // An empty stretch column separates the left group from the right one. With two extras and
    // precedentAGauche the columns are previous 0, extras 1 and 2, stretch 3, next 4; without it
    // they are extras 0 and 1, stretch 2, previous 3, next 4.
    int colonne = 0;
    if (m_config.precedentAGauche)
        m_grilleBarre->addWidget(m_precedent, 0, colonne++);
    for (BusyButton* extra : m_extras)
        m_grilleBarre->addWidget(extra, 0, colonne++);
    m_grilleBarre->setColumnStretch(colonne++, 1);
    if (!m_config.precedentAGauche)
        m_grilleBarre->addWidget(m_precedent, 0, colonne++);
    m_grilleBarre->addWidget(m_suivant, 0, colonne);
}

// Asks again only when the signature for a key changes. Once "A" is accepted for key 1, another
// call with "A" returns true without a dialog; "B" asks and, if accepted, replaces "A". A refusal
// is not remembered.
QCoro::Task<bool> StatistiquesEtapesPage::accepterIncoherence(int cle, QString signature, QString texte)
{
    if (m_signaturesAcceptees.value(cle) == signature)
        co_return true;
    const StillShown shown(this);
    ConfirmDialog::Options options;
    options.icon = MaterialIcon::icon(MaterialIcon::Kind::warning, StatistiquesStyle::orangeFonce());
    options.title = QStringLiteral("Statistiques incohérentes");
    options.message = texte;
    options.cancelLabel = QStringLiteral("Corriger");
    options.confirmLabel = QStringLiteral("Continuer quand même");
    options.buttonsTogether = true;
    const bool oui = co_await ConfirmDialog::ask(window(), options);
    // A page closed under the dialog answers false, so the caller does not take it for consent,
    // and the member below is not touched.
    if (!shown)
        co_return false;
    if (oui)
        m_signaturesAcceptees.insert(cle, signature);
    co_return oui;
}
