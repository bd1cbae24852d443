/*
 * Swaps the button's label or icon for a progress ring while busy, then puts back what it saved.
 * The ring is a child moved by hand, so it is placed both when work starts and at each resize.
 */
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
    // A repeated setBusy(true) would otherwise save the emptied label and icon over the real ones.
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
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
    // Centres ring, 8px gap and label as one group: a width of 200, a text of 80 and a ring of 18
    // give 47. A long label stops the ring at 4.
    const int left = (width() - textWidth - ring.width() - 8) / 2;
    m_ring->move(qMax(4, left), (height() - ring.height()) / 2);
}
