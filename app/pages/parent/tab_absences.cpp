/*
 * Shows a list of absences under a warning banner that carries their count. The constructor stores
 * the list, adds the banner if there is something to count, then turns each absence into a TabRow
 * inside a TabList. Only the date varies from row to row; icon, title and status are the same for
 * all.
 */
#include "pages/parent/tab_absences.h"

#include "pages/parent/parent_colors.h"
#include "pages/parent/status_chip.h"
#include "pages/parent/tab_list.h"
#include "pages/parent/tab_row.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Shared by the row's text and its chip, so both keep the same wording.
const QString kNonJustifiee = QStringLiteral("Non justifiée");

PlainLabel* smallDimmed(const QString& text)
{
    auto* label = new PlainLabel(text);
    label->setObjectName(QStringLiteral("rowDate"));
    label->setFont(Theme::bodySmall());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
    return label;
}

} // namespace

TabAbsences::TabAbsences(QList<AbsenceItem> absences, QWidget* parent) : QWidget(parent), m_absences(std::move(absences))
{
    setObjectName(QStringLiteral("tabAbsences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With an empty list no banner is built and m_banniere stays null, so callers of banniere()
    // must check it; the list widget is still created, without rows.
    if (!m_absences.isEmpty())
        column->addWidget(_buildBanniere());
    m_list = new TabList;
    const QColor rouge = ParentColors::absence();
    // Reads the member, since the parameter was moved from in the initialiser list.
    for (const AbsenceItem& absence : m_absences) {
        m_list->addRow(new TabRow({MaterialIcon::pixmap(MaterialIcon::Kind::cancel, rouge, 20), rouge,
                                   QStringLiteral("Discipline générale"), kNonJustifiee, smallDimmed(absence.date),
                                   new StatusChip(kNonJustifiee, rouge)}));
    }
    column->addWidget(m_list, 1);
}

// Returns a holder whose margins keep the coloured frame away from the edges, and sets m_banniere
// on the way. It counts m_absences, so that member must be filled before the call.
QWidget* TabAbsences::_buildBanniere()
{
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(16, 16, 16, 8);
    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("banniereAbsences"));
    // The selector names this one frame because QLabel derives from QFrame: a plain QFrame rule
    // would also put the border and background on the labels inside.
    banner->setStyleSheet(QStringLiteral("QFrame#banniereAbsences { background: %1; border: 1px solid %2; border-radius: 12px; }")
                              .arg(Theme::css(ParentColors::teinte(ParentColors::orange(), 26)),
                                   Theme::css(ParentColors::teinte(ParentColors::orange(), 110))));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::warning, ParentColors::orange(), 24));
    icon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(icon);
    // The "(s)" form serves one and many alike: 1 gives "1 absence(s) non justifiée(s)".
    m_banniere = new PlainLabel(QString::number(m_absences.size()) + QStringLiteral(" absence(s) non justifiée(s)"));
    m_banniere->setObjectName(QStringLiteral("banniereTexte"));
    m_banniere->setWordWrap(true);
    QFont font = Theme::bodyLarge();
    font.setWeight(QFont::Medium);
    m_banniere->setFont(font);
    m_banniere->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(Theme::css(ParentColors::orangeTexte())));
    row->addWidget(m_banniere, 1);
    margins->addWidget(banner);
    return holder;
}
