/*
 * Builds the whole side panel in its constructor from a Config, which it keeps because the button
 * handlers read their callbacks from it. The panel has no way to take new values: the page
 * replaces it by another one whenever the filters, the current tab or the synchronisation state
 * change, and carries the scroll position over with scrollValue() and setScrollValue(). The
 * header, the filters and the tab entries scroll together, while the synchronisation button stays
 * below them. A click only calls back; the owner decides what changes.
 */
#include "pages/school/desktop_selection_panel.h"

#include "pages/school/add_room_button.h"
#include "pages/school/linear_progress.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "widgets/filter_dropdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

PlainLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* title = new PlainLabel(text, parent);
    QFont font = Theme::labelLarge();
    font.setWeight(QFont::Bold);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: %1; padding-top: 2px;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
    return title;
}

} // namespace

DesktopSelectionPanel::DesktopSelectionPanel(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("desktopSelectionPanel"));
    setFixedWidth(panelWidth);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#desktopSelectionPanel { background: %1; }")
                      .arg(Theme::css(Theme::colors().surfaceContainerLow)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    // A click on an option keeps the focus where it was: the scroll area would take it otherwise,
    // and lose it to the app bar's back button when the panel is drawn again.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent: setWidget() below hands it to the scroll area, and is called once its
    // layout is filled, as QScrollArea requires.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("panelContent"));
    content->setStyleSheet(QStringLiteral("#panelContent { background: transparent; }"));
    auto* column = new QVBoxLayout(content);
    // Tight enough that every option is in sight at the window's default 1280 x 720; a shorter
    // window scrolls the panel.
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addWidget(buildHeader());
    column->addWidget(sectionTitle(QStringLiteral("Sélections"), content));
    column->addWidget(buildFilters());
    // A single tab leaves no choice to offer: the section is left out and tabEntries() stays
    // empty.
    if (m_config.onglets.size() > 1) {
        column->addWidget(sectionTitle(QStringLiteral("Options"), content));
        auto* entries = new QVBoxLayout;
        entries->setSpacing(4);
        for (int i = 0; i < m_config.onglets.size(); ++i)
            entries->addWidget(buildTabEntry(i));
        column->addLayout(entries);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The footer stands outside the scroll area, so the button stays in sight wherever the options
    // are scrolled.
    auto* footer = new QWidget(this);
    auto* footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(16, 6, 16, 12);
    m_sync = new BusyButton(QStringLiteral("Synchroniser"), footer);
    m_sync->setObjectName(QStringLiteral("panelSyncButton"));
    m_sync->setRingPlace(BusyButton::RingPlace::icon);
    m_sync->setIcon(MaterialIcon::icon(MaterialIcon::Kind::sync, Theme::colors().onPrimary, 18));
    m_sync->setIconSize(QSize(18, 18));
    m_sync->setCursor(Qt::PointingHandCursor);
    // Read once, here: the busy look goes away when the page builds the next panel with the flag
    // off.
    if (m_config.synchronisationEnCours) {
        m_sync->setText(QStringLiteral("Synchronisation..."));
        m_sync->setBusy(true);
    }
    connect(m_sync, &QPushButton::clicked, this, [this] {
        if (m_config.onSynchroniser)
            m_config.onSynchroniser();
    });
    footerRow->addWidget(m_sync);
    outer->addWidget(footer);
}

int DesktopSelectionPanel::scrollValue() const
{
    return m_scroll->verticalScrollBar()->value();
}

// A new panel starts at the top, so zero needs no work. Otherwise the value is put back at each
// change of the bar's range, because a bar not yet laid out would clamp it. For a wanted 180, a
// first maximum of 100 gives 100, then a maximum of 250 gives 180.
void DesktopSelectionPanel::setScrollValue(int value)
{
    if (value <= 0)
        return;
    // The range settles as the new content is laid out; the user's own scrolling ends this.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Shared so that the handle outlives this function and the second handler can cut the first
    // connection.
    auto follow = std::make_shared<QMetaObject::Connection>();
    *follow = connect(bar, &QScrollBar::rangeChanged, this,
                      [bar, value](int, int maximum) { bar->setValue(std::min(value, maximum)); });
    // actionTriggered comes from the user's actions on the bar and not from setValue(), so putting
    // the value back does not end the following by itself.
    connect(bar, &QScrollBar::actionTriggered, this, [follow] { QObject::disconnect(*follow); });
}

// An acronym made only of spaces counts as missing. " itm " gives "IT"; no acronym and the name
// "Lycée" give "LY".
QString DesktopSelectionPanel::shortMark(const EcoleAvecRole& ecole)
{
    const QString sigle = ecole.sigle.trimmed();
    const QString source = sigle.isEmpty() ? ecole.nom : sigle;
    return source.left(2).toUpper();
}

// Returned without a parent, like the results of buildFilters() and buildTabEntry(): the layout
// that receives it gives it one.
QWidget* DesktopSelectionPanel::buildHeader()
{
    const ColorScheme& colors = Theme::colors();
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* badge = new QLabel(shortMark(m_config.ecole), header);
    badge->setObjectName(QStringLiteral("panelBadge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    QFont badgeFont = Theme::titleMedium();
    badgeFont.setWeight(QFont::Bold);
    badge->setFont(badgeFont);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 24px;")
                             .arg(Theme::css(colors.primaryContainer), Theme::css(colors.onPrimaryContainer)));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new PlainLabel(m_config.ecole.nom, header);
    name->setObjectName(QStringLiteral("panelEcoleNom"));
    QFont nameFont = Theme::titleMedium();
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    name->setWordWrap(true);
    // A ceiling and not a fixed height: a short name takes one line and the role moves up under
    // it, a long one stops at two.
    name->setMaximumHeight(QFontMetrics(nameFont).lineSpacing() * 2 + 2);
    texts->addWidget(name);
    auto* role = new PlainLabel(roleLabel(m_config.ecole.role), header);
    role->setObjectName(QStringLiteral("panelRole"));
    role->setFont(Theme::bodySmall());
    role->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    texts->addWidget(role);
    row->addLayout(texts, 1);
    return header;
}

// Draws the filters from the state held in m_config; each drop-down reports a choice through the
// callback that came with that state.
QWidget* DesktopSelectionPanel::buildFilters()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const FilterState& f = m_config.filtres;
    // While the options load, a progress bar stands in for all the filters and the method ends
    // early. m_addRoom then stays null, so a caller of addRoomButton() must test it.
    if (f.chargement) {
        column->addWidget(new LinearProgress(box));
        return box;
    }
    // Gives the four drop-downs one look. It holds the box as a plain pointer, which is enough
    // because it is used only inside this method.
    auto field = [box](const QString& label, MaterialIcon::Kind icon, const std::optional<QString>& selected,
                       const FilterOptions& options, const FilterDropdown::Action& onChanged) {
        const QIcon entries = MaterialIcon::icon(icon, Theme::colors().onSurfaceVariant, 18);
        auto* dropdown = new FilterDropdown({label, FilterDropdown::Look::field, entries}, box);
        dropdown->setChoices(selected, options, onChanged);
        return dropdown;
    };
    column->addWidget(field(QStringLiteral("Année scolaire"), MaterialIcon::Kind::calendarToday, f.anneeUuid, f.annees,
                            f.onAnneeChanged));
    column->addWidget(field(QStringLiteral("Section"), MaterialIcon::Kind::accountTree, f.sectionUuid, f.sections,
                            f.onSectionChanged));
    column->addWidget(field(QStringLiteral("Classe"), MaterialIcon::Kind::school, f.classeUuid, f.classes,
                            f.onClasseChanged));
    auto* roomRow = new QHBoxLayout;
    roomRow->setSpacing(8);
    roomRow->addWidget(
        field(QStringLiteral("Salle"), MaterialIcon::Kind::meetingRoom, f.salleUuid, f.salles, f.onSalleChanged), 1);
    m_addRoom = new AddRoomButton(f.classeSelectionnee, 44, box);
    connect(m_addRoom, &QToolButton::clicked, this, [this] {
        if (m_config.filtres.onAjouterSalle)
            m_config.filtres.onAjouterSalle();
    });
    roomRow->addWidget(m_addRoom, 0, Qt::AlignBottom);
    column->addLayout(roomRow);
    return box;
}

// The index is both the place in m_config.onglets and the value handed to onOngletChoisi, so the
// owner must count its tabs in the same order.
QWidget* DesktopSelectionPanel::buildTabEntry(int index)
{
    const ColorScheme& colors = Theme::colors();
    const OngletConfig& onglet = m_config.onglets[index];
    const bool current = index == m_config.ongletCourant;
    auto* entry = new QToolButton;
    entry->setObjectName(QStringLiteral("panelTab_") + onglet.texte);
    entry->setText(onglet.texte);
    entry->setIcon(MaterialIcon::icon(onglet.icone, current ? colors.onSecondaryContainer : colors.onSurfaceVariant, 20));
    entry->setIconSize(QSize(20, 20));
    entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    entry->setFixedHeight(40);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setCheckable(true);
    entry->setChecked(current);
    QFont font = Theme::labelLarge();
    font.setWeight(current ? QFont::Bold : QFont::Medium);
    entry->setFont(font);
    // The current entry has the same background hovered or not; only the others light up under the
    // pointer.
    entry->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding-left: 12px; border: none; border-radius: 12px;"
                                        " background: %1; color: %2; }"
                                        "QToolButton:hover { background: %3; }")
                             .arg(current ? Theme::css(colors.secondaryContainer) : QStringLiteral("transparent"),
                                  Theme::css(current ? colors.onSecondaryContainer : colors.onSurface),
                                  Theme::css(current ? colors.secondaryContainer : colors.surfaceContainerHigh)));
    connect(entry, &QToolButton::clicked, this, [this, index] {
        if (m_config.onOngletChoisi)
            m_config.onOngletChoisi(index);
    });
    // Entries are added in tab order, so tabEntries() at i is the button of tab i.
    m_entries << entry;
    return entry;
}
