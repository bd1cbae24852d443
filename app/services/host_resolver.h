#pragma once

#include <QHostInfo>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// Host-name resolution bounded in time.
class HostResolver {
public:
    // nullopt when the time ran out first.
    static QCoro::Task<std::optional<QHostInfo>> resolve(QString host, std::chrono::milliseconds timeout);
};
