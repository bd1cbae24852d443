/*
 * Keeps the full text apart from the text on display and cuts it again in refresh() whenever the
 * text, the width or the font changes. The inherited text() therefore holds only the cut version.
 * One line is elided here with the font's metrics; more lines are left to TwoLineElider.
 */
#include "platform/ui/elided_label.h"

#include "platform/ui/two_line_elider.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : PlainLabel(QString(), parent), m_fullText(text)
{
    // The width comes from the layout alone; a width taken from the text would defeat the cutting.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    refresh();
}

ElidedLabel::ElidedLabel(QString text, int maxLines, QWidget* parent)
    : PlainLabel(QString(), parent), m_fullText(std::move(text)), m_maxLines(qMax(1, maxLines))
{
    setWordWrap(m_maxLines > 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    refresh();
}

void ElidedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    refresh();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (m_maxLines > 1)
        return PlainLabel::minimumSizeHint();
    return QSize(0, fontMetrics().height());
}

QSize ElidedLabel::sizeHint() const
{
    if (m_maxLines > 1)
        return PlainLabel::sizeHint();
    // Measures the full text, not the cut one, so a label once narrowed still reports the room its
    // whole text needs.
    return QSize(fontMetrics().horizontalAdvance(m_fullText) + 2, fontMetrics().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    PlainLabel::resizeEvent(event);
    refresh();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    PlainLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refresh();
}

void ElidedLabel::refresh()
{
    const int available = qMax(1, width());
    QString shown;
    if (m_maxLines > 1) {
        shown = TwoLineElider::elide(m_fullText, font(), available, m_maxLines);
    } else {
        QString line = m_fullText;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        shown = fontMetrics().elidedText(line, Qt::ElideRight, available);
        // Compared with the text after its line breaks became blanks, so that replacement alone
        // brings up no tooltip.
        setToolTip(shown == line ? QString() : m_fullText);
    }
    // Setting a text can make the layout resize the label, which calls refresh() again; skipping
    // an equal text ends that circle.
    if (shown != text())
        setText(shown);
}
