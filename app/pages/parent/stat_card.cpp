/*
 * Lays out an icon, a value and a caption in one centred column. Everything is built once in the
 * constructor, and the labels become children of the card through its layout.
 */
#include "pages/parent/stat_card.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

// The two strings are moved into the members, so the body must read m_valeur and m_label; the
// parameters no longer hold the text.
StatCard::StatCard(QString label, QString valeur, QColor couleur, QPixmap icone, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_valeur(std::move(valeur)), m_couleur(couleur)
{
    setObjectName(QStringLiteral("statCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    auto* icon = new QLabel;
    icon->setPixmap(icone);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* value = new PlainLabel(m_valeur);
    value->setObjectName(QStringLiteral("statValue"));
    // Centres the lines inside the label, whereas the alignment given to addWidget() centres the
    // label itself in the column.
    value->setAlignment(Qt::AlignHCenter);  // a total per currency, one under the other
    QFont bold = Theme::titleMedium();
    bold.setBold(true);
    value->setFont(bold);
    value->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(m_couleur)));
    column->addWidget(value, 0, Qt::AlignHCenter);
    auto* caption = new PlainLabel(m_label);
    caption->setObjectName(QStringLiteral("statLabel"));
    caption->setFont(Theme::bodySmall());
    column->addWidget(caption, 0, Qt::AlignHCenter);
}
