#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// Picks a picture from the user's pictures folder and answers it as JPEG bytes at the given
// quality (0 to 100), scaled down to the maximum width when one is given. Camera capture is
// not offered on this platform.
class ImagePicker {
public:
    struct Request {
        int quality = 85;
        std::optional<int> maxWidth;
    };

    // Chooses the file; the default opens the system's file dialog.
    using FileChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)>;

    static QCoro::Task<std::optional<QByteArray>> pickImage(QWidget* parent, Request request);
    // The chosen picture's own file, left as it is (files attached as they are, such as a
    // lesson's media, keep the original).
    static QCoro::Task<std::optional<QString>> pickImagePath(QWidget* parent);
    // Answers nothing when the file is not a picture the toolkit can read.
    static std::optional<QByteArray> encode(const QString& path, Request request);

    // Tests choose the file themselves; an empty chooser restores the dialog.
    static void setFileChooser(FileChooser chooser);

private:
    static QCoro::Task<std::optional<QString>> chooseWithDialog(QWidget* parent);
};
