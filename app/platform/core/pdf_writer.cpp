/*
 * Turns a PdfDocument into the bytes of a PDF through libharu. serialise runs serialiseNow on a
 * pool thread and passes its failure back as text. serialiseNow lays out the sections first, using
 * the canvas as a measurer, and draws afterwards, because footers need the total number of pages.
 * HaruDocument owns the libharu handle and collects its errors; HaruCanvas draws into it and flips
 * the vertical axis. Drawing calls do not test for errors one by one, so check() has to be called
 * before the result is used.
 */
#include "platform/core/pdf_writer.h"

#include "platform/core/pdf_canvas.h"
#include "platform/core/pdf_error.h"
#include "platform/core/shared_library.h"
#include "platform/core/win_ansi_text.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <hpdf.h>

#include <memory>

namespace {

// libharu is opened when the first document is written, not at start.
struct LibHaru {
    SharedLibrary library{QStringLiteral(DORVEL_LIBHPDF_FILE)};
    DORVEL_LIBRARY_FUNCTION(HPDF_AddPage);
    DORVEL_LIBRARY_FUNCTION(HPDF_Font_TextWidth);
    DORVEL_LIBRARY_FUNCTION(HPDF_Free);
    DORVEL_LIBRARY_FUNCTION(HPDF_GetFont);
    DORVEL_LIBRARY_FUNCTION(HPDF_GetStreamSize);
    DORVEL_LIBRARY_FUNCTION(HPDF_New);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_BeginText);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_EndText);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_Fill);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_LineTo);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_MoveTo);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_Rectangle);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_SetFontAndSize);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_SetHeight);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_SetLineWidth);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_SetRGBFill);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_SetRGBStroke);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_SetWidth);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_Stroke);
    DORVEL_LIBRARY_FUNCTION(HPDF_Page_TextOut);
    DORVEL_LIBRARY_FUNCTION(HPDF_ReadFromStream);
    DORVEL_LIBRARY_FUNCTION(HPDF_SaveToStream);
    DORVEL_LIBRARY_FUNCTION(HPDF_SetCompressionMode);
    DORVEL_LIBRARY_FUNCTION(HPDF_SetInfoAttr);
};

// A missing library is reported as any failure to write is.
const LibHaru& haru()
{
    try {
        // Built once, on the first call, even when several threads arrive together. If building
        // throws, nothing is kept and the next call tries again.
        static const LibHaru functions;
        return functions;
    } catch (const SharedLibrary::Missing& missing) {
        throw PdfError(QString::fromStdString(missing.what()));
    }
}

// The first error libharu reported for a document; HPDF_OK while there is none.
struct HaruErrors {
    HPDF_STATUS first = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// Called by libharu when a call fails. It notes the error and returns instead of throwing through
// C code; check() throws later.
void HPDF_STDCALL recordError(HPDF_STATUS error, HPDF_STATUS detail, void* data)
{
    auto* errors = static_cast<HaruErrors*>(data);
    // Later errors are often consequences of the first, so they do not replace it.
    if (errors->first == HPDF_OK) {
        errors->first = error;
        errors->detail = detail;
    }
}

// One libharu document, freed on every way out.
class HaruDocument {
public:
    HaruDocument() : _doc(haru().HPDF_New(recordError, &_errors))
    {
        if (!_doc)
            throw PdfError(QStringLiteral("Impossible de créer le document PDF."));
        haru().HPDF_SetCompressionMode(_doc, HPDF_COMP_ALL);
        haru().HPDF_SetInfoAttr(_doc, HPDF_INFO_CREATOR, "Dorvel");
        // The encoding must agree with the bytes that WinAnsiText::encode produces, since the
        // canvas measures and draws with these fonts.
        _regular = haru().HPDF_GetFont(_doc, "Helvetica", "WinAnsiEncoding");
        _bold = haru().HPDF_GetFont(_doc, "Helvetica-Bold", "WinAnsiEncoding");
        check();
    }
    ~HaruDocument() { haru().HPDF_Free(_doc); }
    // A copy would free the same handle twice, and libharu would go on reporting to the first
    // object's _errors.
    HaruDocument(const HaruDocument&) = delete;
    HaruDocument& operator=(const HaruDocument&) = delete;

    HPDF_Doc doc() const { return _doc; }
    HPDF_Font font(bool bold) const { return bold ? _bold : _regular; }

    // Throws the error recorded since the document was created. The error is never cleared, so
    // each later check throws as well.
    void check() const
    {
        if (_errors.first != HPDF_OK)
            throw PdfError(QStringLiteral("Erreur d'écriture du PDF (code 0x%1, détail %2).")
                               .arg(_errors.first, 4, 16, QLatin1Char('0'))
                               .arg(_errors.detail));
    }

    QByteArray bytes()
    {
        // Writes the file into a stream in memory held by the document, from which it is copied
        // out below.
        haru().HPDF_SaveToStream(_doc);
        check();
        QByteArray result;
        HPDF_UINT32 size = haru().HPDF_GetStreamSize(_doc);
        result.resize(qsizetype(size));
        haru().HPDF_ReadFromStream(_doc, reinterpret_cast<HPDF_BYTE*>(result.data()), &size);
        // HPDF_ReadFromStream sets size to the number of bytes it read, so the array is brought to
        // that length.
        result.resize(qsizetype(size));
        return result;
    }

private:
    // libharu holds its address from HPDF_New on. It is declared before _doc so that it is already
    // initialised when that call may report an error.
    HaruErrors _errors;
    HPDF_Doc _doc;
    HPDF_Font _regular = nullptr;
    HPDF_Font _bold = nullptr;
};

// Takes coordinates from the page's top-left corner, while PDF counts upwards from the bottom, so
// each y is subtracted from the page height. Measuring needs no page; drawing needs beginPage
// first.
class HaruCanvas : public PdfCanvas {
public:
    explicit HaruCanvas(HaruDocument& document) : _document(document) {}

    void beginPage(const PageFormat& format)
    {
        _page = haru().HPDF_AddPage(_document.doc());
        haru().HPDF_Page_SetWidth(_page, HPDF_REAL(format.width));
        haru().HPDF_Page_SetHeight(_page, HPDF_REAL(format.height));
        _pageHeight = format.height;
        _document.check();
    }

    double textWidth(const QString& text, const PdfTextStyle& style) const override
    {
        // Measures the encoded bytes, the same ones drawText writes, so the width belongs to what
        // is shown.
        const QByteArray bytes = WinAnsiText::encode(text);
        if (bytes.isEmpty())
            return 0;
        const HPDF_TextWidth width = haru().HPDF_Font_TextWidth(_document.font(style.bold),
                                                                reinterpret_cast<const HPDF_BYTE*>(bytes.constData()),
                                                                HPDF_UINT(bytes.size()));
        // libharu gives widths in thousandths of the font size: 2500 at size 8 is 20 points.
        return width.width * style.size / 1000.0;
    }

    void drawText(const QString& text, const PdfTextStyle& style, double x, double y) override
    {
        const QByteArray bytes = WinAnsiText::encode(text);
        haru().HPDF_Page_SetRGBFill(_page, HPDF_REAL(style.color.redF()), HPDF_REAL(style.color.greenF()),
                                    HPDF_REAL(style.color.blueF()));
        // Font and text may only be set between BeginText and EndText, which drawText closes again
        // so that lines and fills can follow.
        haru().HPDF_Page_BeginText(_page);
        haru().HPDF_Page_SetFontAndSize(_page, _document.font(style.bold), HPDF_REAL(style.size));
        haru().HPDF_Page_TextOut(_page, HPDF_REAL(x), HPDF_REAL(_pageHeight - y), bytes.constData());
        haru().HPDF_Page_EndText(_page);
    }

    void drawLine(QPointF from, QPointF to, double width, const QColor& color) override
    {
        // Width and colour come before MoveTo, because libharu refuses such changes once a path
        // has begun.
        haru().HPDF_Page_SetLineWidth(_page, HPDF_REAL(width));
        haru().HPDF_Page_SetRGBStroke(_page, HPDF_REAL(color.redF()), HPDF_REAL(color.greenF()),
                                      HPDF_REAL(color.blueF()));
        haru().HPDF_Page_MoveTo(_page, HPDF_REAL(from.x()), HPDF_REAL(_pageHeight - from.y()));
        haru().HPDF_Page_LineTo(_page, HPDF_REAL(to.x()), HPDF_REAL(_pageHeight - to.y()));
        haru().HPDF_Page_Stroke(_page);
    }

    void fillRect(const QRectF& rect, const QColor& color) override
    {
        haru().HPDF_Page_SetRGBFill(_page, HPDF_REAL(color.redF()), HPDF_REAL(color.greenF()),
                                    HPDF_REAL(color.blueF()));
        // A PDF rectangle starts from its lower-left corner, hence bottom(): on a page 800 high, a
        // rect from 100 to 150 starts at 650.
        haru().HPDF_Page_Rectangle(_page, HPDF_REAL(rect.left()), HPDF_REAL(_pageHeight - rect.bottom()),
                                   HPDF_REAL(rect.width()), HPDF_REAL(rect.height()));
        haru().HPDF_Page_Fill(_page);
    }

private:
    // Only referred to, so the document must outlive the canvas.
    HaruDocument& _document;
    HPDF_Page _page = nullptr;
    double _pageHeight = 0;
};

// A piece and its place on a page; top is counted from the start of the body, not of the page.
struct PlacedPiece {
    PdfNodePtr node;
    double top;
    double height;
};

// One page's share of a section. section is the index in the document, through which drawPage gets
// the format, header and footer.
struct LaidOutPage {
    int section;
    double bodyTop;
    double bodyHeight;
    QList<PlacedPiece> pieces;
};

void appendPieces(const PdfNodePtr& node, QList<PdfNodePtr>& pieces)
{
    const QList<PdfNodePtr> inner = node->pageBreakPieces();
    if (inner.isEmpty()) {
        pieces << node;
        return;
    }
    // Goes down as far as pieces are offered: a table inside a column ends up as separate rows.
    for (const PdfNodePtr& piece : inner)
        appendPieces(piece, pieces);
}

double footerHeight(const PdfSection& section, double width, const PdfMeasurer& measurer)
{
    if (!section.footer)
        return 0;
    // The page count is not known yet, so the footer is measured as page 1 of 1. Its height must
    // not grow with the real numbers, or it would run into the body.
    const PdfNodePtr footer = section.footer(1, 1);
    return footer ? footer->height(width, measurer) : 0;
}

// Spreads a section's body over as many pages as it needs; a piece never straddles two pages.
QList<LaidOutPage> layOut(const PdfSection& section, int index, const PdfMeasurer& measurer)
{
    const QRectF content = section.format.contentRect();
    const double headerH = section.header ? section.header->height(content.width(), measurer) : 0;
    const double footerH = footerHeight(section, content.width(), measurer);
    // The gap counts only when there is something to part from the body. With a top margin of 50,
    // a header of 30 and a gap of 8, the body starts at 88; without a header, at 50.
    const double bodyTop = content.top() + (headerH > 0 ? headerH + section.gap : 0);
    const double bodyHeight = content.bottom() - (footerH > 0 ? footerH + section.gap : 0) - bodyTop;
    if (bodyHeight <= 0)
        throw PdfError(QStringLiteral("L'en-tête et le pied de page ne laissent aucune place sur la page."));

    QList<PdfNodePtr> pieces;
    for (const PdfNodePtr& node : section.body)
        appendPieces(node, pieces);

    // Begins with one page, so a section with an empty body still gets its header and footer.
    QList<LaidOutPage> pages{LaidOutPage{index, bodyTop, bodyHeight, {}}};
    double used = 0;
    for (PdfNodePtr piece : pieces) {
        double h = piece->height(content.width(), measurer);
        if (h > bodyHeight + 0.01) {
            // A piece that can be cut (a table row, a text) keeps what fits on a page.
            piece = piece->cutToHeight(content.width(), bodyHeight, measurer);
            // Measured again, because a cut may still leave too much: a text keeps one line
            // whatever the height.
            h = piece ? piece->height(content.width(), measurer) : h;
            if (!piece || h > bodyHeight + 0.01)
                throw PdfError(QStringLiteral("Un élément du document est plus haut qu'une page."));
        }
        // In a body of 700, pieces of 300, 300 and 200 put the first two at 0 and 300; the third
        // would end at 800 and opens a new page at 0. The 0.01 absorbs rounding in the sum.
        if (used + h > bodyHeight + 0.01 && !pages.last().pieces.isEmpty()) {
            pages << LaidOutPage{index, bodyTop, bodyHeight, {}};
            used = 0;
        }
        pages.last().pieces << PlacedPiece{piece, used, h};
        used += h;
    }
    if (section.centred) {
        for (LaidOutPage& page : pages) {
            // The last piece's lower edge is the height used on this page. Each page is centred by
            // itself: 300 used out of 700 moves its pieces down by 200.
            const double total = page.pieces.isEmpty() ? 0 : page.pieces.last().top + page.pieces.last().height;
            for (PlacedPiece& piece : page.pieces)
                piece.top += (bodyHeight - total) / 2;
        }
    }
    return pages;
}

void drawPage(HaruCanvas& canvas, const PdfSection& section, const LaidOutPage& page, int number, int count)
{
    canvas.beginPage(section.format);
    const QRectF content = section.format.contentRect();
    if (section.header)
        section.header->draw(canvas, QRectF(content.left(), content.top(), content.width(),
                                            section.header->height(content.width(), canvas)));
    for (const PlacedPiece& piece : page.pieces)
        piece.node->draw(canvas, QRectF(content.left(), page.bodyTop + piece.top, content.width(), piece.height));
    if (section.footer) {
        if (const PdfNodePtr footer = section.footer(number, count)) {
            // Measured afresh with its real numbers and set against the bottom margin, so a lower
            // footer still ends there.
            const double h = footer->height(content.width(), canvas);
            footer->draw(canvas, QRectF(content.left(), content.bottom() - h, content.width(), h));
        }
    }
}

// Carries either the bytes or an error text from the pool thread; an empty error means success.
struct Outcome {
    QByteArray bytes;
    QString error;
};

} // namespace

QByteArray PdfWriter::serialiseNow(const PdfDocument& document)
{
    // The local name hides the function haru() in this method. The document is declared before the
    // canvas, which refers to it until the end.
    HaruDocument haru;
    HaruCanvas canvas(haru);
    QList<LaidOutPage> pages;
    for (int i = 0; i < document.sections.size(); ++i)
        pages << layOut(document.sections[i], i, canvas);
    if (pages.isEmpty())
        throw PdfError(QStringLiteral("Le document n'a aucune page."));
    // Numbers run from 1 through the whole document and do not start again with a section.
    for (int i = 0; i < pages.size(); ++i)
        drawPage(canvas, document.sections[pages[i].section], pages[i], i + 1, int(pages.size()));
    // Drawing errors have only been recorded so far; this throws them before anything is saved.
    haru.check();
    return haru.bytes();
}

QCoro::Task<QByteArray> PdfWriter::serialise(PdfDocument document)
{
    // The task owns the document, but nodes are shared pointers and the footer functions run on
    // the pool thread, so neither may depend on the calling thread.
    QFuture<Outcome> writing = QtConcurrent::run([document = std::move(document)] {
        try {
            return Outcome{serialiseNow(document), {}};
        } catch (const PdfError& error) {
            // Exceptions become text here because QFuture does not carry ordinary C++ exceptions
            // over with their type.
            return Outcome{{}, error.message()};
        } catch (const std::exception& error) {
            return Outcome{{}, QString::fromUtf8(error.what())};
        }
    });
    // The caller's thread is not blocked meanwhile. Whatever failed in the task comes out below as
    // a PdfError, the one type a caller has to handle for it.
    const Outcome outcome = co_await writing;
    if (!outcome.error.isEmpty())
        throw PdfError(outcome.error);
    co_return outcome.bytes;
}
