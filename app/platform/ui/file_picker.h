#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// Picks one existing file through the system's open-file dialog; answers its path, or nothing
// when the user cancels.
class FilePicker {
public:
    // Extensions without their dot ("csv", "xlsx"); an empty list accepts any file.
    using Chooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QStringList extensions)>;

    static QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, QStringList extensions = {});

    // Tests choose the file themselves; an empty chooser restores the dialog.
    static void setChooser(Chooser chooser);

    // The dialog's filter for the extensions ("Fichiers (*.csv *.xlsx)"), empty for any file.
    static QString filterFor(const QStringList& extensions);

private:
    static QCoro::Task<std::optional<QString>> chooseWithDialog(QWidget* parent, QStringList extensions);
};
