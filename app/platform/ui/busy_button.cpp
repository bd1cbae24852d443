#include "platform/ui/busy_button.h"

#include "platform/ui/progress_ring.h"
#include "platform/ui/theme.h"

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_text(text), m_ring(new ProgressRing(18, 2, Theme::colors().onPrimary, this))
{
    m_ring->hide();
}

void BusyButton::setRingColor(const QColor& color)
{
    m_ring->setColor(color);
}

void BusyButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        keepFocusNearby();
    setEnabled(!busy);
    if (!busy)
        takeFocusBack();
    if (busy) {
        m_text = text();
        m_icon = icon();
        if (m_place == RingPlace::label)
            setText(QString());
        setIcon(QIcon());
        placeRing();
        m_ring->show();
    } else {
        m_ring->hide();
        setText(m_text);
        setIcon(m_icon);
    }
}

// Disabling the focused button would hand the focus on along the chain, often to the app bar's
// back arrow, where Space or Return leaves the page: the focus waits beside it instead, and so
// stays in the content when the work closes what the button was in.
void BusyButton::keepFocusNearby()
{
    QWidget* holder = parentWidget();
    if (!holder || window()->focusWidget() != this)
        return;
    holder->setFocus(Qt::OtherFocusReason);
    m_focusHolder = holder;
}

// The work failed and the button stays: it takes the keyboard back, unless the user moved it.
void BusyButton::takeFocusBack()
{
    if (m_focusHolder && window()->focusWidget() == m_focusHolder && isVisible())
        setFocus(Qt::OtherFocusReason);
    m_focusHolder = nullptr;
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeRing();
}

void BusyButton::placeRing()
{
    const QSize ring = m_ring->size();
    if (m_place == RingPlace::label) {
        m_ring->move((width() - ring.width()) / 2, (height() - ring.height()) / 2);
        return;
    }
    const int textWidth = fontMetrics().horizontalAdvance(m_text);
    const int left = (width() - textWidth - ring.width() - 8) / 2;
    m_ring->move(qMax(4, left), (height() - ring.height()) / 2);
}
