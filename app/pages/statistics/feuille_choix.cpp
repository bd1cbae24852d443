/*
 * Shows rows of choices in a bottom sheet and hands the chosen position back to an awaiting
 * coroutine. choisir creates the sheet, opens it and waits for termine. A click on a row and a
 * dismissal both go through fermer, which emits that signal once and schedules the sheet's
 * deletion. The row heights fixed in entree are what wantedHeight later adds up.
 */
#include "pages/statistics/feuille_choix.h"

#include "pages/statistics/statistiques_style.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace {

// The sheet leaves this much of the window above it, so that it reads as a sheet.
constexpr int kEspaceHaut = 72;

} // namespace

QCoro::Task<std::optional<int>> FeuilleChoix::choisir(QWidget* parent, QList<Choix> choix)
{
    QWidget* window = parent ? parent->window() : nullptr;
    // Without a window there is nothing to lay the sheet over, and the caller gets the same answer
    // as for a dismissal.
    if (!window)
        co_return std::nullopt;
    // No one deletes the sheet here: it schedules its own deletion in fermer, so the pointer is
    // not used after the wait.
    auto* feuille = new FeuilleChoix(std::move(choix), window);
    feuille->open();
    const int position = co_await qCoro(feuille, &FeuilleChoix::termine);
    // Position 0 is a real choice, the first row; only negative values such as the -1 sent by
    // dismiss become nothing.
    if (position < 0)
        co_return std::nullopt;
    co_return position;
}

FeuilleChoix::FeuilleChoix(QList<Choix> choix, QWidget* window)
    : BottomSheet(window, QStringLiteral("feuilleChoixPanneau"), QMargins(0, 10, 0, 16), 0)
{
    setObjectName(QStringLiteral("feuilleChoix"));
    setSpaceAbove(kEspaceHaut);
    QVBoxLayout* column = this->column();
    column->addSpacing(12);

    auto* lignes = new QWidget;
    lignes->setObjectName(QStringLiteral("feuilleChoixLignes"));
    auto* rows = new QVBoxLayout(lignes);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int position = 0; position < choix.size(); ++position) {
        QPushButton* ligne = entree(choix[position], position);
        m_entrees << ligne;
        rows->addWidget(ligne);
    }
    // The stretch takes up spare height, so a few rows stay packed at the top instead of spreading
    // out.
    rows->addStretch(1);
    // Many periods may not fit the window: the rows then scroll inside the sheet.
    auto* scroll = new QScrollArea(panel());
    scroll->setObjectName(QStringLiteral("feuilleChoixDefilement"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The scroll area takes ownership of the rows' container, which was created without a parent.
    scroll->setWidget(lignes);
    column->addWidget(scroll, 1);
}

QPushButton* FeuilleChoix::entree(const Choix& choix, int position)
{
    const ColorScheme& c = Theme::colors();
    auto* ligne = new QPushButton;
    // Rows are named by position, from choix0 on, so equal titles still give distinct object
    // names.
    ligne->setObjectName(QStringLiteral("choix%1").arg(position));
    ligne->setAccessibleName(choix.titre);
    ligne->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(ligne);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(16);
    auto* icone = new QLabel(ligne);
    icone->setPixmap(choix.icone.pixmap(24, 24));
    row->addWidget(icone);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(0);
    // Inside a styled button a label's palette gives way to the button's: the colours go by
    // style sheet.
    const auto texte = [ligne](const QString& text, const QFont& font, const QColor& color) {
        PlainLabel* label = StatistiquesStyle::texte(text, font, color, ligne);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::css(color)));
        return label;
    };
    textes->addWidget(texte(choix.titre, Theme::bodyLarge(), c.onSurface));
    if (!choix.sousTitre.isEmpty())
        textes->addWidget(texte(choix.sousTitre, Theme::bodyMedium(), c.onSurfaceVariant));
    row->addLayout(textes, 1);
    // A button sizes itself by its own text, and the application's button style fixes a small
    // minimum height: the row's texts give its height here.
    const int hauteur = qMax(row->sizeHint().height(), choix.sousTitre.isEmpty() ? 56 : 64);
    // The first arg fills %1, the hover and focus colour, and the second fills both %2, the
    // height, although %2 comes first in the text.
    ligne->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border-radius: 0; padding: 0;"
                                        " text-align: left; min-height: %2px; max-height: %2px; }"
                                        "QPushButton:hover, QPushButton:focus { background: %1; }")
                             .arg(Theme::css(c.surfaceContainerHighest))
                             .arg(hauteur));
    // Fixing the height also sets minimumHeight, the value wantedHeight reads for this row.
    ligne->setFixedHeight(hauteur);
    connect(ligne, &QPushButton::clicked, this, [this, position] { fermer(position); });
    return ligne;
}

void FeuilleChoix::open()
{
    // The sheet is shown before focus moves into it: the first row gets the focus, or the sheet
    // itself when the list is empty.
    showOver();
    if (!m_entrees.isEmpty())
        m_entrees.first()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void FeuilleChoix::fermer(int position)
{
    // A second call, such as a dismissal after a click, must not emit another answer or schedule
    // the deletion again.
    if (m_ferme)
        return;
    m_ferme = true;
    hide();
    // The waiting coroutine may run inside this emit, so the sheet is already hidden by then, and
    // deleteLater comes last to keep the object alive through the signal.
    Q_EMIT termine(position);
    deleteLater();
}

int FeuilleChoix::wantedHeight(int) const
{
    int lignes = 0;
    for (QPushButton* ligne : std::as_const(m_entrees))
        lignes += ligne->minimumHeight();
    const QMargins marges = panel()->layout()->contentsMargins();
    // The 12 repeats the spacing the constructor adds above the rows, so both must change
    // together. With margins of 10 and 16, three rows of 56 ask for 10 + 4 + 12 + 168 + 16 = 210.
    return marges.top() + 4 + 12 + lignes + marges.bottom();
}
