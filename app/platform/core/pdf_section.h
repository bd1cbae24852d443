#pragma once

#include "platform/core/page_format.h"
#include "platform/core/pdf_node.h"

#include <QList>

#include <functional>

// Pages of one format: a header and a footer on every page, and a body that flows from page to
// page. A section always begins on a new page.
struct PdfSection {
    PageFormat format;
    PdfNodePtr header;
    // Given the page's number in the whole document and the document's page count.
    std::function<PdfNodePtr(int pageNumber, int pageCount)> footer;
    QList<PdfNodePtr> body;
    // The body stands in the middle of its page (a one-page notice).
    bool centred = false;
    // Between the header and the body, and between the body and the footer.
    double gap = 8;
};
