/*
 * Lays out a tab's header as one row: icon, bold title, a stretch, then whatever addTrailing()
 * appends. The constructor builds the fixed part and keeps the row layout for those later
 * additions.
 */
#include "pages/school/icon_title_header.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>

IconTitleHeader::IconTitleHeader(const QString& objectName, MaterialIcon::Kind icon, const QString& title,
                                 int verticalMargin, QWidget* parent)
    : QWidget(parent)
{
    const ColorScheme& colors = Theme::colors();
    setObjectName(objectName);
    // A QWidget subclass does not paint a style sheet's background or border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // The object name becomes the selector, so it must be a valid style sheet identifier.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-bottom: 1px solid %3; }")
                      .arg(objectName, Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outlineVariant)));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, verticalMargin, 16, verticalMargin);
    m_row->setSpacing(10);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(MaterialIcon::pixmap(icon, colors.primary, 22));
    m_row->addWidget(iconLabel);
    auto* titleLabel = new PlainLabel(title, this);
    QFont titleFont = Theme::titleMedium();
    titleFont.setWeight(QFont::Bold);
    titleLabel->setFont(titleFont);
    m_row->addWidget(titleLabel);
    m_row->addStretch(1);
}

void IconTitleHeader::addTrailing(QWidget* widget)
{
    // Widgets line up at the right end in the order they are added.
    m_row->addWidget(widget);
}
