#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// Picks one existing file through the open-file dialog and answers its path, or its name and,
// on request, its content. The dialog has no owner window, so the screen behind stays usable.
class FilePicker {
public:
    struct Request {
        QString filterLabel;     // the file-type entry's name; empty with no extensions
        QStringList extensions;  // without the dot; empty for any file
        bool withData = true;
        qint64 maxBytes = 0;     // a larger file is not read (its size is answered); 0: no limit
    };

    struct PickedFile {
        QString name;  // without its folder
        QString path;
        std::optional<QByteArray> bytes;  // none when asked for but the file cannot be read
        qint64 size = -1;                 // the file's size when it was too large to read
    };

    // The chosen file's path; nothing on cancel. Extensions without their dot, none for any file.
    static QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, QStringList extensions = {});
    // The chosen file with its name and, when asked, its content; nothing on cancel.
    static QCoro::Task<std::optional<PickedFile>> pickFile(QWidget* parent, Request request);

    // Tests answer in place of the dialog; an empty chooser restores it. A path chooser serves
    // both kinds of pick (the content is then read from the path), a file chooser the second.
    using Chooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QStringList extensions)>;
    using FileChooser = std::function<QCoro::Task<std::optional<PickedFile>>(QWidget* parent, Request request)>;
    static void setChooser(Chooser chooser);
    static void setFileChooser(FileChooser chooser);

    // The dialog's filter line: "label (*.a *.b)"; empty for any file.
    static QString filterOf(const Request& request);
    // The same under the label "Fichiers".
    static QString filterFor(const QStringList& extensions);

private:
    static QCoro::Task<std::optional<QString>> choosePath(QWidget* parent, QString filter, QStringList extensions);
    static QCoro::Task<std::optional<QString>> chooseWithDialog(QString filter);
};
