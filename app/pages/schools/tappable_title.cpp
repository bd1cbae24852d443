/*
 * Draws a title with an orange badge beside it and turns a left click on either, or on the space
 * around them, into one tapped() signal. The two labels ignore the mouse, so mouseReleaseEvent()
 * of the outer widget handles them all.
 */
#include "pages/schools/tappable_title.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>

TappableTitle::TappableTitle(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tappableTitle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new PlainLabel(title, this);
    label->setObjectName(QStringLiteral("titleText"));
    label->setFont(Theme::titleLarge());
    row->addWidget(label);
    m_badge = new PlainLabel(QStringLiteral("DÉMO"), this);
    m_badge->setObjectName(QStringLiteral("demoBadge"));
    QFont font = m_badge->font();
    font.setPointSize(10);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    m_badge->setFont(font);
    m_badge->setStyleSheet(QStringLiteral("color: white; background: #F57C00; border-radius: 10px; padding: 2px 8px;"));
    // Keeps the badge at its own size, so that the row does not stretch its coloured background.
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    // Children let the press through, so taps on the text and the badge reach the area.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TappableTitle::setBadgeVisible(bool visible)
{
    m_badge->setVisible(visible);
}

// Reads the badge's own hidden flag. isVisible() would also be false whenever a parent is not on
// screen.
bool TappableTitle::isBadgeVisible() const
{
    return !m_badge->isHidden();
}

// Counts on release, so a press dragged off the title is dropped: in a title 200 pixels wide, x =
// 199 counts and x = 200 does not.
void TappableTitle::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}
