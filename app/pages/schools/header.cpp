/*
 * Builds a framed header from an intro block and a block of buttons, and moves the buttons beside
 * or below the intro as the width changes. The counters are written once, at construction, so new
 * counts need a new header. The synchronise button can change later: setSyncing replaces its
 * callback and its busy state, and the click handlers read the stored actions when they run. The
 * grid is shared by the constructor and placeActions, which rebuilds its cells on each change of
 * arrangement.
 */
#include "pages/schools/header.h"

#include "pages/schools/metric_chip.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "widgets/dashboard_buttons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

// Creating the grid with this as parent installs it as the frame's layout. The order below
// matters: buildActions creates m_sync, which setSyncing dereferences, and placeActions needs both
// blocks.
SchoolsHeader::SchoolsHeader(Counts counts, bool syncing, Actions actions, QWidget* parent)
    : QFrame(parent), m_actions(std::move(actions)), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("schoolsHeader"));
    const ColorScheme& colors = Theme::colors();
    // Selecting by object name keeps the border and background on the frame alone; a rule without
    // a selector would also reach the labels inside it.
    setStyleSheet(QStringLiteral("#schoolsHeader { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outlineVariant)));
    m_grid->setContentsMargins(20, 20, 20, 20);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(16);
    m_intro = buildIntro(counts);
    m_actionsBlock = buildActions();
    // The callback is passed by value, so the parameter holds its own copy before the member is
    // overwritten with it.
    setSyncing(syncing, m_actions.synchroniser);
    // Starts stacked, whatever the final width; the first resize event that is wide enough moves
    // the actions beside the intro.
    placeActions(false);
}

QWidget* SchoolsHeader::buildIntro(const Counts& counts)
{
    const ColorScheme& colors = Theme::colors();
    auto* intro = new QWidget(this);
    auto* column = new QVBoxLayout(intro);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* icon = new QLabel(intro);
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::school, colors.primary, 22));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 22px;").arg(Theme::css(colors.primaryContainer)));
    titleRow->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new PlainLabel(QStringLiteral("Tableau des écoles"), intro);
    title->setObjectName(QStringLiteral("headerTitle"));
    QFont titleFont = Theme::titleLarge();
    titleFont.setWeight(QFont::ExtraBold);
    title->setFont(titleFont);
    texts->addWidget(title);
    auto* subtitle = new PlainLabel(QStringLiteral("Sélectionnez une école pour accéder à son espace."), intro);
    subtitle->setFont(Theme::bodyMedium());
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    texts->addWidget(subtitle);
    titleRow->addLayout(texts, 1);
    column->addLayout(titleRow);
    auto* chips = new QWidget(intro);
    auto* flow = new FlowLayout(chips);
    flow->addWidget(new MetricChip(MaterialIcon::Kind::apartment, QStringLiteral("Écoles"), QString::number(counts.total),
                                   false, chips));
    flow->addWidget(new MetricChip(MaterialIcon::Kind::verified, QStringLiteral("Approuvées"),
                                   QString::number(counts.approuvees), false, chips));
    // The pending counter appears, highlighted, just when something is waiting; the other two are
    // shown even at zero.
    if (counts.enAttente > 0)
        flow->addWidget(new MetricChip(MaterialIcon::Kind::hourglassEmpty, QStringLiteral("En attente"),
                                       QString::number(counts.enAttente), true, chips));
    column->addWidget(chips);
    return intro;
}

QWidget* SchoolsHeader::buildActions()
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("headerActions"));
    auto* flow = new FlowLayout(block);
    m_sync = DashboardButtons::outlinedBusy(MaterialIcon::Kind::sync, QStringLiteral("Synchroniser"), block);
    m_sync->setObjectName(QStringLiteral("headerSyncButton"));
    // Reads m_actions at click time rather than capturing the callback, so setSyncing can swap the
    // callback without reconnecting the button.
    connect(m_sync, &QPushButton::clicked, this, [this] {
        if (m_actions.synchroniser)
            m_actions.synchroniser();
    });
    flow->addWidget(m_sync);
    auto* join = DashboardButtons::outlined(MaterialIcon::Kind::link, QStringLiteral("Rejoindre"), block);
    join->setObjectName(QStringLiteral("headerJoinButton"));
    connect(join, &QPushButton::clicked, this, [this] {
        if (m_actions.rejoindre)
            m_actions.rejoindre();
    });
    flow->addWidget(join);
    auto* create = DashboardButtons::filled(MaterialIcon::Kind::add, QStringLiteral("Nouvelle école"), block);
    create->setObjectName(QStringLiteral("headerNewButton"));
    connect(create, &QPushButton::clicked, this, [this] {
        if (m_actions.nouvelleEcole)
            m_actions.nouvelleEcole();
    });
    flow->addWidget(create);
    return block;
}

// The button is busy when a cycle runs or when there is no callback to call. For example, syncing
// false with an empty callback still leaves it busy.
void SchoolsHeader::setSyncing(bool syncing, std::function<void()> synchroniser)
{
    m_actions.synchroniser = std::move(synchroniser);
    m_sync->setBusy(syncing || !m_actions.synchroniser);
}

void SchoolsHeader::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The limit itself counts as wide: 759 pixels stack the blocks, 760 put them side by side.
    // Comparing with m_beside avoids rebuilding the grid on each resize event that does not cross
    // it.
    const bool beside = event->size().width() >= sideBySideWidth;
    if (beside != m_beside)
        placeActions(beside);
}

void SchoolsHeader::placeActions(bool beside)
{
    m_beside = beside;
    // Both blocks leave the grid before being added again, or the old cells would stay occupied.
    // On the first call neither is in it yet and the removal does nothing.
    m_grid->removeWidget(m_intro);
    m_grid->removeWidget(m_actionsBlock);
    // The cast is unchecked and relies on buildActions having given this block a FlowLayout.
    auto* flow = static_cast<FlowLayout*>(m_actionsBlock->layout());
    flow->setAlignRight(beside);
    m_grid->addWidget(m_intro, 0, 0);
    if (beside) {
        // The cap bounds how much width the buttons may take from the intro, whose column receives
        // the stretch.
        m_actionsBlock->setMaximumWidth(390);
        m_grid->addWidget(m_actionsBlock, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 0);
    } else {
        // Lifts the cap set by the side-by-side arrangement; otherwise the stacked row would stay
        // limited to 390 pixels after the window narrows.
        m_actionsBlock->setMaximumWidth(QWIDGETSIZE_MAX);
        m_grid->addWidget(m_actionsBlock, 1, 0);
        m_grid->setColumnStretch(1, 0);
    }
    m_actionsBlock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}
