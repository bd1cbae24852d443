/*
 * Recomputes the visible text from m_fullText at each resize, so widening the label brings back
 * words cut earlier.
 */
#include "pages/school/elided_label.h"

#include "widgets/two_line_elider.h"

ElidedLabel::ElidedLabel(QString text, int maxLines, QWidget* parent)
    : PlainLabel(text, parent), m_fullText(std::move(text)), m_maxLines(maxLines)
{
    setWordWrap(maxLines > 1);
    // Ignored lets a layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    PlainLabel::resizeEvent(event);
    const QString shown = m_maxLines > 1 ? TwoLineElider::elide(m_fullText, font(), qMax(1, width()), m_maxLines)
                                         : fontMetrics().elidedText(m_fullText, Qt::ElideRight, qMax(1, width()));
    // Skips a needless setText, which could trigger another layout pass.
    if (shown != text())
        setText(shown);
}
