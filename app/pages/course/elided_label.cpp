/*
 * Keeps the full text apart from the shown one and cuts it again whenever the width, the font or
 * the text changes. The size hint is measured on the full text, so cutting does not shrink what
 * the label asks for.
 */
#include "pages/course/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    refresh();
}

void ElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    refresh();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, fontMetrics().height());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_full) + 2, fontMetrics().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refresh();
}

void ElidedLabel::refresh()
{
    QString shown = m_full;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(fontMetrics().elidedText(shown, Qt::ElideRight, qMax(0, width())));
    // The tooltip gives the full text, line breaks included, only when something was cut.
    setToolTip(text() == shown ? QString() : m_full);
}
