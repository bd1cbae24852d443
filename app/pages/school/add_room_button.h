#pragma once

#include <QToolButton>

// The small tonal "+" beside the room filter, enabled only when a class is chosen.
class AddRoomButton : public QToolButton {
    Q_OBJECT

public:
    AddRoomButton(bool enabled, int size, QWidget* parent = nullptr);
};
