#pragma once

#include "platform/ui/material_icon.h"
#include "platform/ui/print_preview.h"

#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// A dialog holding a print preview under a header row (icon, title, an optional zoom hint and
// a close button "Fermer").
class PrintPreviewDialog {
public:
    struct Options {
        QString title;
        MaterialIcon::Kind icon = MaterialIcon::Kind::receipt;
        // Tooltip of a zoom pictogram in the header; none when empty.
        QString zoomHint;
        PrintPreview::DocumentBuilder builder;
        PageFormat initialFormat;
        QString fileName;
        // The dialog's size for the size of the window it covers.
        std::function<QSize(QSize window)> size;
    };

    // Shows the dialog over parent's window until the user closes it.
    static QCoro::Task<> show(QWidget* parent, Options options);
};
