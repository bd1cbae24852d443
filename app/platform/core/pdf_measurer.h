#pragma once

#include "platform/core/pdf_text_style.h"

#include <QString>

// What laying out needs: the width of a text in a style, in points.
class PdfMeasurer {
public:
    virtual ~PdfMeasurer() = default;
    virtual double textWidth(const QString& text, const PdfTextStyle& style) const = 0;
};
