#pragma once

#include "platform/core/pdf_node.h"
#include "platform/core/pdf_text_style.h"

#include <QString>
#include <QStringList>

// A paragraph: wrapped onto as many lines as the width needs, each line aligned.
class PdfText : public PdfNode {
public:
    PdfText(QString text, PdfTextStyle style = {}, PdfAlign align = PdfAlign::left);

    static PdfNodePtr make(QString text, PdfTextStyle style = {}, PdfAlign align = PdfAlign::left);

    // The lines the text takes in the width: breaks at blanks and line feeds, and inside a word
    // only when the word alone is wider than the line.
    static QStringList wrap(const QString& text, const PdfTextStyle& style, double width,
                            const PdfMeasurer& measurer);

    double naturalWidth(const PdfMeasurer& measurer) const;
    const QString& text() const { return _text; }
    const PdfTextStyle& style() const { return _style; }

    double height(double width, const PdfMeasurer& measurer) const override;
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;

private:
    QString _text;
    PdfTextStyle _style;
    PdfAlign _align;
};
