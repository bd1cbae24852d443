#pragma once

#include "platform/ui/print_preview.h"

// The print preview lives in a library of its own, opened beside the application library when
// the first preview shows: Qt Pdf and Qt Print Support are then not loaded at start.
class PrintPreviewModule {
public:
    // Builds a PrintPreview under its parent.
    using NewPreview = decltype(dorvel_new_print_preview);

    // Opens the library on the first call. Throws SharedLibrary::Missing when it cannot be opened.
    static NewPreview* newPreview();
};
