/*
 * Covers the whole window with a translucent layer and keeps a panel centred at its bottom edge.
 * showOver places the sheet before showing it, and an event filter on the window places it again
 * at each resize. Derived classes supply the panel's height and what dismissal does; presses and
 * keys handled here only decide when to call dismiss.
 */
#include "platform/ui/bottom_sheet.h"

#include "platform/ui/theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

BottomSheet::BottomSheet(QWidget* window, const QString& panelName, const QMargins& margins, int spacing)
    : QWidget(window), m_window(window), m_panel(new QWidget(this)), m_column(new QVBoxLayout(m_panel))
{
    // Lets the sheet itself hold the keyboard focus, so that Escape can reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    const ColorScheme& colors = Theme::colors();
    m_panel->setObjectName(panelName);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-top-left-radius: 28px;"
                                          " border-top-right-radius: 28px; }")
                               .arg(panelName, Theme::css(colors.surfaceContainerLow)));
    m_column->setContentsMargins(margins);
    m_column->setSpacing(spacing);
    auto* handle = new QWidget(m_panel);
    handle->setObjectName(QStringLiteral("poignee"));
    handle->setFixedSize(32, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(
        QStringLiteral("QWidget#poignee { background: %1; border-radius: 2px; }").arg(Theme::css(colors.onSurfaceVariant)));
    m_column->addWidget(handle, 0, Qt::AlignHCenter);
    if (window)
        window->installEventFilter(this);
    hide();
}

void BottomSheet::place()
{
    if (!m_window)
        return;
    setGeometry(m_window->rect());
    const int width = qMin(this->width(), maxWidth);
    // In a window of 1000 by 700 with 100 kept above, a panel wanting 800 gets a height of 600 and
    // a width of 640, at x 180 and y 100. The inner qMax keeps the height from going negative when
    // the space above exceeds the window.
    const int height = qMin(wantedHeight(width), qMax(0, this->height() - m_spaceAbove));
    m_panel->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

void BottomSheet::showOver()
{
    place();
    show();
    raise();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the window still handles its own resize.
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    // The press position and the panel's geometry are both in the sheet's coordinates, so they
    // compare directly.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    QWidget::mousePressEvent(event);
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}
