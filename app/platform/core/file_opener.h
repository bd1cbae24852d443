#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// Opens a file with the application the system associates with its type.
class FileOpener {
public:
    struct Result {
        bool ok = false;
        QString message;
    };
    using Opener = std::function<QCoro::Task<Result>(QString path)>;

    static QCoro::Task<Result> open(QString path);

    // Tests record the openings themselves; an empty opener restores the system's.
    static void setOpener(Opener opener);

    static QString failureMessage(const QString& path);

private:
    static QCoro::Task<bool> hasDefaultApplication(QString path);
    static QCoro::Task<Result> openWithSystem(QString path);
};
