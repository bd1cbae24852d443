/*
 * Builds a student's record page and runs its edits and reports. User actions start coroutines
 * that change a little shared state (edit mode, active section, conduct score, chosen photo), and
 * redraw() carries that state to the header, profile and section stack. Saves and reports go
 * through AppDatabase, then the owner's onModifie callback is awaited, and setEleve() takes in a
 * fresh record. A coroutine may outlive the page's display, so each one copies what it needs
 * before waiting and tests its StillShown guard before touching members again.
 */
#include "pages/student/eleve_detail_page.h"

#include "pages/student/detail_section_button.h"
#include "pages/student/profil_header.h"
#include "pages/student/record_format.h"
#include "pages/student/record_message.h"
#include "pages/student/signalement_dialog.h"
#include "pages/student/tab_frais_eleve.h"
#include "pages/student/tab_infos.h"
#include "pages/student/tab_message.h"
#include "platform/ui/back_on_escape.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scroll_away_header.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"
#include "store/app_database.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A title on one line, cut with an ellipsis at the width it gets. Only its start is measured
// and shown in the tooltip: more than any screen's width holds, so that a name of megabytes
// costs no more than a long one.
class ElidedTitle : public PlainLabel {
public:
    static constexpr qsizetype longestMeasured = 1000;

    explicit ElidedTitle(QWidget* parent) : PlainLabel(QString(), parent)
    {
        // With the width hint ignored, a long name cannot widen the header bar: the layout gives
        // the label whatever is left over, and the text is then cut to that width. The minimum of
        // 40 keeps a few letters visible.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
    }
    void setFullText(const QString& text)
    {
        m_full = text;
        // A text of 5000 characters is kept whole in m_full, but m_start holds its first 1000 plus
        // an ellipsis. Every later measurement works on m_start, so its cost stays bounded.
        m_start = text.size() > longestMeasured ? text.left(longestMeasured) + QStringLiteral("…") : text;
        setToolTip(m_start);
        refresh();
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        PlainLabel::resizeEvent(event);
        refresh();
    }

private:
    // The cut always starts from m_start and not from the text on display, so letters dropped at a
    // narrow width come back when the label widens. The floor of 1 covers a label that has no
    // width yet.
    void refresh() { setText(fontMetrics().elidedText(m_start, Qt::ElideRight, std::max(width(), 1))); }

    QString m_full;
    QString m_start;
};

// The caller still has to place the button in a layout and connect its click. The fixed 40 by 40
// size goes with the 20px border radius in the styles passed in, which makes the button a circle.
QToolButton* iconButton(const QIcon& icon, const QString& tooltip, const QString& name, const QString& style,
                        QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

// The wording and colour that set an absence report apart from a conduct report, so that
// _signaler() can run one path for both. The texts are joined directly to a date or a name, hence
// their trailing spaces.
struct GenreSignalement {
    SignalementDialog::Genre dialog;
    QString prefixeObjet;
    QString texteParDefaut;
    QString confirmation;
    QColor couleur;
};

} // namespace

// The score is read from m_eleve and not from the parameter, which has already been moved from by
// then. This relies on m_eleve being declared before m_conduiteScore. A student without a score
// starts at 100.
EleveDetailPage::EleveDetailPage(EleveItem eleve, bool integre, std::function<void()> onFermer,
                                 std::function<QCoro::Task<>()> onModifie, bool paiementsConnus, QWidget* parent)
    : QWidget(parent), m_eleve(std::move(eleve)), m_integre(integre), m_onFermer(std::move(onFermer)),
      m_onModifie(std::move(onModifie)), m_conduiteScore(m_eleve.conduiteScore.value_or(100))
{
    setObjectName(QStringLiteral("eleveDetailPage"));
    // The record's header, profile and section buttons slide away with the section's content, so
    // that a short window leaves the content most of its height.
    auto* enTete = new QWidget(this);
    auto* page = new QVBoxLayout(enTete);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildHeaderBar());

    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 12, 16, 0);
    content->setSpacing(12);
    // One callback serves both the profile header and the information section, so a photo picked
    // from either place ends in the same m_nouvellePhoto.
    const auto choisirPhoto = [this] { UnawaitedTask::start(_choisirPhoto()); };
    m_profil = new ProfilHeader(m_eleve, m_conduiteScore, m_modeEdition, m_nouvellePhoto, choisirPhoto, this);
    content->addWidget(m_profil);
    content->addWidget(buildSectionButtons());
    page->addLayout(content);

    m_sections = new QStackedWidget(this);
    m_sections->setObjectName(QStringLiteral("eleveSections"));
    m_tabInfos = new TabInfos(m_eleve, m_modeEdition, m_nouvellePhoto, choisirPhoto,
                              [this] { UnawaitedTask::start(_toggleEdition()); }, m_sections);
    m_tabFrais = new TabFraisEleve(m_eleve, paiementsConnus, m_sections);
    m_tabMessage = new TabMessage(m_eleve, m_sections);
    // The order of insertion must match the Section enum (0 informations, 1 paiements, 2
    // messages), because redraw() uses m_sectionActive directly as the stack index.
    m_sections->addWidget(m_tabInfos);
    m_sections->addWidget(m_tabFrais);
    m_sections->addWidget(m_tabMessage);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ScrollAwayHeader(enTete, m_sections, this));
    // The lambda is evaluated when asked, so it reflects the edits and the student's name of that
    // moment. An empty result means that the form holds nothing to lose.
    UnsavedTyping::declare(this, [this]() -> std::optional<QString> {
        if (!modificationsNonEnregistrees())
            return std::nullopt;
        return QStringLiteral("de la fiche de %1").arg(m_eleve.nomComplet());
    });
    // Comes last because it reaches into the profile, the tabs, the stack and the edit button,
    // which must all exist. It also gives the edit button its first icon and tooltip.
    redraw();
}

QWidget* EleveDetailPage::buildHeaderBar()
{
    const ColorScheme& colors = Theme::colors();
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("eleveHeaderBar"));
    // The #eleveHeaderBar selector keeps the bottom border on the bar itself; a bare rule would be
    // inherited by the buttons and labels inside it.
    bar->setStyleSheet(QStringLiteral("#eleveHeaderBar { border: none; border-bottom: 1px solid %1; }")
                           .arg(Theme::css(colors.outlineVariant)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    const QString outlined = QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 20px; background: transparent; }"
                                            "QToolButton:hover { background: %2; }")
                                 .arg(Theme::css(colors.outline), Theme::css(colors.surfaceContainerHigh));
    const QString plain = QStringLiteral("QToolButton { border: none; border-radius: 20px; background: transparent; }"
                                         "QToolButton:hover { background: %1; }")
                              .arg(Theme::css(colors.surfaceContainerHigh));
    const QString tonal = QStringLiteral("QToolButton { border: none; border-radius: 20px; background: %1; }"
                                         "QToolButton:hover { background: %2; }")
                              .arg(Theme::css(colors.secondaryContainer), Theme::css(colors.surfaceContainerHighest));
    m_back = iconButton(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, colors.onSurface), QStringLiteral("Retour à la liste"),
                        QStringLiteral("retourButton"), outlined, bar);
    connect(m_back, &QToolButton::clicked, this, [this] { UnawaitedTask::start(_fermerApresAccord()); });
    row->addWidget(m_back);
    BackOnEscape::bind(this, m_back);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* nom = new ElidedTitle(bar);
    nom->setObjectName(QStringLiteral("eleveNomComplet"));
    QFont bold = Theme::titleLarge();
    bold.setBold(true);
    nom->setFont(bold);
    nom->setFullText(m_eleve.nomComplet());
    // The header file knows this label only as a PlainLabel, since ElidedTitle is local to this
    // file. headerName() and setEleve() cast it back with static_cast, so m_nom must never point
    // to another kind of label.
    m_nom = nom;
    titles->addWidget(m_nom);
    auto* sousTitre = new PlainLabel(QStringLiteral("Dossier élève"), bar);
    sousTitre->setFont(Theme::bodySmall());
    QPalette palette = sousTitre->palette();
    palette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    sousTitre->setPalette(palette);
    titles->addWidget(sousTitre);
    // The stretch hands the titles all the width the buttons leave, which the name needs because
    // it asks for none itself.
    row->addLayout(titles, 1);

    m_absence = iconButton(MaterialIcon::icon(MaterialIcon::Kind::eventBusy, colors.onSurfaceVariant),
                           QStringLiteral("Signaler une absence"), QStringLiteral("absenceButton"), plain, bar);
    connect(m_absence, &QToolButton::clicked, this, [this] { UnawaitedTask::start(_signalerAbsence()); });
    row->addWidget(m_absence);
    m_comportement = iconButton(MaterialIcon::icon(MaterialIcon::Kind::warning, colors.onSurfaceVariant),
                                QStringLiteral("Signaler un comportement"), QStringLiteral("comportementButton"), plain, bar);
    connect(m_comportement, &QToolButton::clicked, this, [this] { UnawaitedTask::start(_signalerComportement()); });
    row->addWidget(m_comportement);
    // Created without icon or tooltip: both depend on the edit mode and are set by redraw().
    m_edition = iconButton(QIcon(), QString(), QStringLiteral("editionButton"), tonal, bar);
    connect(m_edition, &QToolButton::clicked, this, [this] { UnawaitedTask::start(_toggleEdition()); });
    row->addWidget(m_edition);
    return bar;
}

QCoro::Task<void> EleveDetailPage::_fermerApresAccord()
{
    // The record's own way back drops its typing (its fields, its message) as the app bar's
    // arrow would: asked first, and gone at once when nothing is typed.
    const StillShown shown(this);
    // The copy lives in the coroutine's frame, so the function being run stays valid even if
    // closing the record destroys the page and its m_onFermer.
    const std::function<void()> fermer = m_onFermer;
    const bool abandonner =
        co_await UnsavedTyping::mayDiscard(this, this, QStringLiteral("Revenir à la liste les abandonne."));
    if (shown && abandonner && fermer)
        fermer();
}

QWidget* EleveDetailPage::buildSectionButtons()
{
    const ColorScheme& colors = Theme::colors();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sectionButtons"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A click beside the buttons leaves the keyboard where it was: the row itself would hold it
    // and show nothing. (Tab passes over the row anyway, as over any scroll area.)
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(8);
    // Listed in the order of the Section enum: the position in this array becomes the button's
    // section number, its object name and the stack index it selects.
    const struct {
        MaterialIcon::Kind icon;
        QString label;
    } sections[] = {
        {MaterialIcon::Kind::info, QStringLiteral("Informations")},
        {MaterialIcon::Kind::receipt, QStringLiteral("Paiements")},
        {MaterialIcon::Kind::message, QStringLiteral("Messages")},
    };
    for (int section = 0; section < 3; ++section) {
        // The section number is captured by value, so each button keeps its own. The selected icon
        // uses onPrimary to show on a filled button, the other one primary.
        auto* button = new DetailSectionButton(
            MaterialIcon::icon(sections[section].icon, colors.onPrimary, 18),
            MaterialIcon::icon(sections[section].icon, colors.primary, 18), sections[section].label,
            section == m_sectionActive, [this, section] { setSectionActive(section); }, strip);
        button->setObjectName(QStringLiteral("sectionButton%1").arg(section));
        m_sectionButtons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    scroll->setFixedHeight(strip->sizeHint().height() + 14);
    m_sectionScroll = scroll;
    scroll->installEventFilter(this);
    return scroll;
}

// Watches the scroll area's size without consuming anything: the event still goes on to the base
// class and to the scroll area.
bool EleveDetailPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sectionScroll && event->type() == QEvent::Resize)
        fitSectionButtons();
    return QWidget::eventFilter(watched, event);
}

// On a narrow record the buttons take less padding so that the row fits without scrolling.
void EleveDetailPage::fitSectionButtons()
{
    const auto* row = static_cast<QHBoxLayout*>(m_sectionScroll->widget()->layout());
    // Sums the width the row would need with full padding, adding back what a compact button has
    // saved. With hints of 130, 120 and 120 and a spacing of 8 that is 386; once compact, the
    // hints of 106, 96 and 96 plus three times 24 give 386 again. The answer therefore doesn't
    // depend on the current state, and the buttons don't flip back and forth at a given width.
    int roomy = row->spacing() * (m_sectionButtons.size() - 1);
    for (const DetailSectionButton* button : m_sectionButtons)
        roomy += button->sizeHint().width() + (button->isCompact() ? DetailSectionButton::compactSaving : 0);
    const bool compact = roomy > m_sectionScroll->width();
    for (DetailSectionButton* button : m_sectionButtons)
        button->setCompact(compact);
}

DetailSectionButton* EleveDetailPage::sectionButton(int section) const
{
    // A section number out of range yields a null pointer instead of an assertion.
    return m_sectionButtons.value(section);
}

QString EleveDetailPage::headerName() const
{
    return static_cast<ElidedTitle*>(m_nom)->fullText();
}

// Changes only which section is shown. Edit mode and typed text stay as they are, so coming back
// to the information section resumes the edit.
void EleveDetailPage::setSectionActive(int section)
{
    m_sectionActive = section;
    redraw();
}

void EleveDetailPage::setEleve(const EleveItem& eleve)
{
    // Must run before m_eleve is replaced, as it compares the old record with the new one. Points
    // taken off on screen survive a refresh that still carries the old score: with 100 stored and
    // 90 shown, a record saying 100 leaves 90, while one saying 95 sets 95.
    if (eleve.uuid != m_eleve.uuid || eleve.conduiteScore != m_eleve.conduiteScore)
        m_conduiteScore = eleve.conduiteScore.value_or(100);
    m_eleve = eleve;
    static_cast<ElidedTitle*>(m_nom)->setFullText(m_eleve.nomComplet());
    m_tabInfos->setEleve(m_eleve, m_nouvellePhoto);
    m_tabFrais->setEleve(m_eleve);
    m_tabMessage->setEleve(m_eleve);
    redraw();
}

// Both loads are started without being awaited, so this returns before the new rows are in. The
// information section is left out because its values come through setEleve().
void EleveDetailPage::relireSections()
{
    UnawaitedTask::start(m_tabFrais->_charger());
    UnawaitedTask::start(m_tabMessage->_charger());
}

bool EleveDetailPage::modificationsNonEnregistrees() const
{
    return m_modeEdition && (m_tabInfos->modifie() || m_nouvellePhoto);
}

void EleveDetailPage::redraw()
{
    const ColorScheme& colors = Theme::colors();
    // Editing concerns the information section alone. Hiding the button elsewhere doesn't end edit
    // mode.
    m_edition->setVisible(m_sectionActive == informations);
    m_edition->setToolTip(m_modeEdition ? QStringLiteral("Enregistrer") : QStringLiteral("Modifier"));
    m_edition->setIcon(m_modeEdition ? MaterialIcon::icon(MaterialIcon::Kind::check, colors.onSecondaryContainer)
                                     : MaterialIcon::icon(MaterialIcon::Kind::edit, colors.onSecondaryContainer));
    m_profil->afficher(m_eleve, m_conduiteScore, m_modeEdition, m_nouvellePhoto);
    m_tabInfos->setModeEdition(m_modeEdition);
    for (int section = 0; section < m_sectionButtons.size(); ++section)
        m_sectionButtons.at(section)->setSelected(section == m_sectionActive);
    m_sections->setCurrentIndex(m_sectionActive);
}

QCoro::Task<void> EleveDetailPage::_choisirPhoto()
{
    StillShown alive(this);
    const std::optional<QByteArray> picked = co_await ImagePicker::pickImage(this, {85, std::nullopt});
    // Cancelling the picker leaves any photo chosen earlier in place. The guard is tested before
    // the members are touched, since the record may have gone while the picker was open.
    if (!picked || !alive)
        co_return;
    // Building from pointer and size makes a deep copy, so the page owns its bytes independently
    // of the picker's result. Nothing is stored yet: the photo waits for the save, in
    // modificationSaisie().
    m_nouvellePhoto = QByteArray(picked->constData(), picked->size());
    m_profil->afficher(m_eleve, m_conduiteScore, m_modeEdition, m_nouvellePhoto);
    m_tabInfos->setNouvellePhoto(m_nouvellePhoto);
}

AppDatabase::ModificationEleve EleveDetailPage::modificationSaisie(const QString& uuid) const
{
    // Only the fields typed over: one left alone keeps whatever the store holds when the save
    // lands, as a pull may have brought another installation's value since the form was filled.
    const TabInfos* infos = m_tabInfos;
    // For the names: no value means untouched, otherwise the typed text without its surrounding
    // spaces, so " Awa " is saved as "Awa".
    const auto requis = [infos](TabInfos::Champ champ) {
        return infos->modifie(champ) ? std::optional<QString>(infos->texte(champ).trimmed()) : std::nullopt;
    };
    // Two levels of optional: the outer one is empty for a field left alone, while a changed field
    // fills it with a value that may itself be absent. Flattening them would confuse "don't touch"
    // with "clear".
    const auto facultatif = [infos](TabInfos::Champ champ) -> std::optional<std::optional<QString>> {
        if (!infos->modifie(champ))
            return std::nullopt;
        return infos->texteOptionnel(champ);
    };
    AppDatabase::ModificationEleve modification;
    modification.uuid = uuid;
    modification.nom = requis(TabInfos::nom);
    modification.postnom = requis(TabInfos::postnom);
    modification.prenom = requis(TabInfos::prenom);
    if (infos->modifie(TabInfos::dateNaissance))
        modification.dateNaissance = infos->dateNaissancePourEnregistrement();
    modification.lieuxNaissance = facultatif(TabInfos::lieuNaissance);
    modification.adresse = facultatif(TabInfos::adresse);
    modification.matriculeEpst = facultatif(TabInfos::matricule);
    modification.nomPere = facultatif(TabInfos::nomPere);
    modification.nomMere = facultatif(TabInfos::nomMere);
    modification.nomTuteur = facultatif(TabInfos::nomTuteur);
    modification.telephone1 = facultatif(TabInfos::telephone1);
    modification.telephone2 = facultatif(TabInfos::telephone2);
    modification.emailTuteur = facultatif(TabInfos::email);
    modification.photo = m_nouvellePhoto;
    return modification;
}

// One button, two roles: the first press opens edit mode and ends there, the next one validates,
// saves and closes it.
QCoro::Task<void> EleveDetailPage::_toggleEdition()
{
    if (!m_modeEdition) {
        m_modeEdition = true;
        redraw();
        co_return;
    }
    // m_enregistrement turns away a second press while a save is still being awaited, which would
    // write the same edits twice. A form that fails validation stays in edit mode.
    if (m_enregistrement || !m_tabInfos->validate())
        co_return;
    StillShown alive(this);
    if (m_eleve.uuid) {
        const AppDatabase::ModificationEleve modification = modificationSaisie(*m_eleve.uuid);
        // Copied before the first wait, because the member can't be read if the page goes away
        // meanwhile. Once the write has succeeded the callback runs even then, as the stored
        // record has changed.
        const std::function<QCoro::Task<>()> onModifie = m_onModifie;
        m_enregistrement = true;
        try {
            co_await AppDatabase::instance().updateEleve(modification);
        } catch (...) {
            // The edits stay in the form, still in edit mode, for another try.
            if (alive) {
                // Without this reset, the next press would be taken for a save still in progress
                // and ignored.
                m_enregistrement = false;
                RecordMessage::showFailure(QStringLiteral("Échec de l'enregistrement : "));
            }
            co_return;
        }
        if (onModifie)
            co_await onModifie();
        // Tested after both waits. The saving flag stays up during onModifie() too, so a press
        // made while the owner refreshes is ignored.
        if (!alive)
            co_return;
        m_enregistrement = false;
    }
    m_modeEdition = false;
    redraw();
}

QCoro::Task<void> EleveDetailPage::_signalerAbsence()
{
    co_await _signaler(Signalement::absence);
}

QCoro::Task<void> EleveDetailPage::_signalerComportement()
{
    co_await _signaler(Signalement::comportement);
}

QCoro::Task<void> EleveDetailPage::_signaler(Signalement kind)
{
    const GenreSignalement genre =
        kind == Signalement::absence
            ? GenreSignalement{SignalementDialog::Genre::absence, QStringLiteral("Absence de votre enfant "),
                               QStringLiteral("Absence signalée le "), QStringLiteral("Absence signalée pour "),
                               MeaningColors::warning()}
            : GenreSignalement{SignalementDialog::Genre::comportement, QStringLiteral("Comportement de votre enfant "),
                               QStringLiteral("Comportement signalé le "), QStringLiteral("Comportement signalé pour "),
                               MeaningColors::failure()};
    StillShown alive(this);
    // The report stays tied to the student it was opened for, even if setEleve() puts another
    // record in the page while the dialog is open.
    const EleveItem eleve = m_eleve;
    // Captures copies and not the page, so sending doesn't depend on the page still being there.
    // The result tells the dialog whether the report went through.
    const auto envoyer = [genre, eleve](SignalementDialog::Saisie saisie) -> QCoro::Task<bool> {
        // A student not yet written has no messages to hold it: the dialog closes on nothing.
        if (!eleve.uuid)
            co_return true;
        const QString date = RecordFormat::today();
        const QString objet = genre.prefixeObjet + eleve.nomComplet() + QStringLiteral(" du ") + date;
        const QString note = saisie.note.trimmed();
        // A note made only of spaces counts as empty and gives way to the default sentence, such
        // as "Absence signalée le " followed by the date and a full stop. The date is read once,
        // so subject and text agree even around midnight.
        const QString texte = note.isEmpty() ? genre.texteParDefaut + date + QLatin1Char('.') : note;
        try {
            co_await AppDatabase::instance().insertMessage(
                {eleve.anneeUuid, texte, *eleve.uuid, objet, SignalementDialog::pointsRetranches(saisie.points)});
        } catch (...) {
            RecordMessage::showFailure(QStringLiteral("Échec du signalement : "));
            co_return false;
        }
        co_return true;
    };
    const std::optional<SignalementDialog::Saisie> saisie =
        co_await SignalementDialog::demander(this, genre.dialog, eleve.nomComplet(), envoyer);
    // The uuid is tested again because envoyer answers true for a student without one, although no
    // message was stored: no points may come off and no confirmation may appear.
    if (!saisie || !alive || !eleve.uuid)
        co_return;
    // The same conversion as for the stored message, so the score on screen drops by the number of
    // points recorded with it.
    const int points = SignalementDialog::pointsRetranches(saisie->points);
    UnawaitedTask::start(m_tabMessage->_charger());
    co_await _actualiserConduiteApresRetrait(points);
    // Tested once more, since the owner's callback awaited just above may have taken the record
    // off the screen.
    if (alive)
        RecordMessage::show(genre.confirmation + eleve.prenom + QLatin1Char('.'), genre.couleur);
}

QCoro::Task<void> EleveDetailPage::_actualiserConduiteApresRetrait(int points)
{
    if (points > 0) {
        // The score is lowered at once, without waiting for a fresh record, and kept between 0 and
        // 100: 4 less 10 points shows 0.
        m_conduiteScore = std::clamp(m_conduiteScore - points, 0, 100);
        m_profil->afficher(m_eleve, m_conduiteScore, m_modeEdition, m_nouvellePhoto);
    }
    // The owner is told even when no points were taken off, as a message was stored all the same.
    // The local copy keeps the function valid if the page goes while it runs.
    const std::function<QCoro::Task<>()> onModifie = m_onModifie;
    if (onModifie)
        co_await onModifie();
}
