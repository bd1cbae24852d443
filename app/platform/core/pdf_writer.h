#pragma once

#include "platform/core/pdf_document.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

// Writes documents as PDF through libharu, with the standard Helvetica fonts.
class PdfWriter {
public:
    // Lays out and writes the document on a worker of its own, so that a long document does not
    // hold the event loop. Throws PdfError.
    static QCoro::Task<QByteArray> serialise(PdfDocument document);
    // The same, on the calling thread.
    static QByteArray serialiseNow(const PdfDocument& document);
};
