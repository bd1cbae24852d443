/*
 * Turns behaviour reports into rows whose colour and icon both follow from the gravity text. The
 * constructor keeps the reports in the order received and asks the two static helpers for each
 * one's look, then hands the finished rows to the TabList.
 */
#include "pages/parent/tab_comportement.h"

#include "pages/parent/parent_colors.h"
#include "pages/parent/status_chip.h"
#include "pages/parent/tab_list.h"
#include "pages/parent/tab_row.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QVBoxLayout>

TabComportement::TabComportement(QList<ComportementItem> comportements, QWidget* parent)
    : QWidget(parent), m_comportements(std::move(comportements))
{
    setObjectName(QStringLiteral("tabComportement"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_list = new TabList;
    for (const ComportementItem& item : m_comportements) {
        const QColor couleur = _couleurGravite(item.gravite);
        auto* date = new PlainLabel(item.date);
        date->setObjectName(QStringLiteral("rowDate"));
        date->setFont(Theme::bodySmall());
        date->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
        // The chip shows the gravity text as it came: "moyen" gives an orange warning icon and an
        // orange chip reading "moyen".
        m_list->addRow(new TabRow({MaterialIcon::pixmap(_iconeGravite(item.gravite), couleur, 20), couleur,
                                   item.description, QStringLiteral("Signalé par ") + item.auteur, date,
                                   new StatusChip(item.gravite, couleur)}));
    }
    column->addWidget(m_list, 1);
}

// The comparison is exact and case-sensitive, so an empty or unknown text, or "Grave" with a
// capital, falls through to amber.
QColor TabComportement::_couleurGravite(const QString& gravite)
{
    if (gravite == QLatin1String("grave"))
        return ParentColors::rouge();
    if (gravite == QLatin1String("moyen"))
        return ParentColors::orange();
    return ParentColors::ambre();
}

// Tests the same words as _couleurGravite; a new gravity must be added to both, or its icon and
// colour will disagree.
MaterialIcon::Kind TabComportement::_iconeGravite(const QString& gravite)
{
    if (gravite == QLatin1String("grave"))
        return MaterialIcon::Kind::error;
    if (gravite == QLatin1String("moyen"))
        return MaterialIcon::Kind::warning;
    return MaterialIcon::Kind::info;
}
