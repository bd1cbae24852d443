#include "pages/course/floating_action_area.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPushButton>

namespace {
constexpr int kMargin = 16;
}

FloatingActionArea::FloatingActionArea(const QString& buttonText, QWidget* parent)
    : QWidget(parent), m_button(new QPushButton(buttonText, this))
{
    const ColorScheme& c = Theme::colors();
    m_button->setObjectName(QStringLiteral("floatingAction"));
    m_button->setIcon(MaterialIcon::icon(MaterialIcon::Kind::add, c.onPrimaryContainer, 20));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px;"
                                           " padding: 14px 20px; }"
                                           "QPushButton:hover { background: %3; }"
                                           "QPushButton:disabled { background: %4; color: %5; }")
                                .arg(Theme::css(c.primaryContainer), Theme::css(c.onPrimaryContainer),
                                     Theme::css(c.primaryContainer.darker(106)), Theme::css(c.surfaceContainerHighest),
                                     Theme::css(c.onSurfaceVariant)));
    auto* shadow = new QGraphicsDropShadowEffect(m_button);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    m_button->setGraphicsEffect(shadow);
}

void FloatingActionArea::setContent(QWidget* content)
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    content->setParent(this);
    content->show();
    place();
    m_button->raise();
}

void FloatingActionArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void FloatingActionArea::place()
{
    if (m_content)
        m_content->setGeometry(rect());
    const QSize size = m_button->sizeHint();
    m_button->setGeometry(width() - kMargin - size.width(), height() - kMargin - size.height(), size.width(),
                          size.height());
    m_button->raise();
}
