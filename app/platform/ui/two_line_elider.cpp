/*
 * Wraps the text at the given width with a text layout and returns the lines joined by newlines,
 * so the result carries its own breaks.
 */
#include "platform/ui/two_line_elider.h"

#include <QFontMetrics>
#include <QTextLayout>

QString TwoLineElider::elide(const QString& text, const QFont& font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes all the text still left, not only its own share, so an
        // ellipsis appears just when that rest is wider than width.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}
