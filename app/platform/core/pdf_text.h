#pragma once

#include "platform/core/pdf_node.h"
#include "platform/core/pdf_text_style.h"

#include <QString>
#include <QStringList>

// A paragraph: wrapped onto as many lines as the width needs, each line aligned.
class PdfText : public PdfNode {
public:
    // maxLines: a text that needs more lines shows that many, the last ending with "…"; 0 for
    // no limit.
    PdfText(QString text, PdfTextStyle style = {}, PdfAlign align = PdfAlign::left, int maxLines = 0);

    static PdfNodePtr make(QString text, PdfTextStyle style = {}, PdfAlign align = PdfAlign::left, int maxLines = 0);

    // The lines the text takes in the width: breaks at blanks and line feeds, and inside a word
    // only when the word alone is wider than the line; such a word breaks after a "/" or a "-"
    // first (0123/MINEPST/2019), and between two letters only where a part alone is too wide.
    static QStringList wrap(const QString& text, const PdfTextStyle& style, double width,
                            const PdfMeasurer& measurer);

    double naturalWidth(const PdfMeasurer& measurer) const;
    const QString& text() const { return _text; }
    const PdfTextStyle& style() const { return _style; }

    double height(double width, const PdfMeasurer& measurer) const override;
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;
    PdfNodePtr cutToHeight(double width, double maxHeight, const PdfMeasurer& measurer) const override;

private:
    QStringList shownLines(double width, const PdfMeasurer& measurer) const;

    QString _text;
    PdfTextStyle _style;
    PdfAlign _align;
    int _maxLines;
};
