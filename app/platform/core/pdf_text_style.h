#pragma once

#include <QColor>

enum class PdfAlign { left, center, right };

// How a piece of text is written: the standard Helvetica (Helvetica-Bold when bold) at a size in
// points, black unless told otherwise.
struct PdfTextStyle {
    double size = 8;
    bool bold = false;
    QColor color = Qt::black;

    PdfTextStyle withSize(double points) const
    {
        PdfTextStyle style = *this;
        style.size = points;
        return style;
    }
    PdfTextStyle asBold() const
    {
        PdfTextStyle style = *this;
        style.bold = true;
        return style;
    }

    // One line of text, with some room around the glyphs.
    double lineHeight() const { return size * 1.2; }
    // From the top of a line to its baseline (Helvetica rises 0.718 em and falls 0.207 em).
    double baselineOffset() const { return (lineHeight() - size * 0.925) / 2 + size * 0.718; }
};
