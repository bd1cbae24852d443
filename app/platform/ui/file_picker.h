#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// Picks one existing file through the open-file dialog and answers its name and, on request,
// its content. The dialog has no owner window, so the screen behind stays usable.
class FilePicker {
public:
    struct Request {
        QString filterLabel;     // the file-type entry's name; empty with no extensions
        QStringList extensions;  // without the dot; empty for any file
        bool withData = true;
    };

    struct PickedFile {
        QString name;  // without its folder
        QString path;
        std::optional<QByteArray> bytes;  // none when asked for but the file cannot be read
    };

    // Chooses the file; the default opens the system's dialog. Answers nothing on cancel.
    using Chooser = std::function<QCoro::Task<std::optional<PickedFile>>(QWidget* parent, Request request)>;

    static QCoro::Task<std::optional<PickedFile>> pickFile(QWidget* parent, Request request);

    // Tests choose the file themselves; an empty chooser restores the dialog.
    static void setChooser(Chooser chooser);

    // The dialog's filter line: "label (*.a *.b)".
    static QString filterOf(const Request& request);

private:
    static QCoro::Task<std::optional<PickedFile>> chooseWithDialog(QWidget* parent, Request request);
};
