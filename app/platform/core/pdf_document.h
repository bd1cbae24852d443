#pragma once

#include "platform/core/pdf_section.h"

#include <QList>

// A whole document: its sections, one after the other.
struct PdfDocument {
    QList<PdfSection> sections;
};
