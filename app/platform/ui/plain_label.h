#pragma once

#include <QLabel>

// A label that never interprets its text as markup: server and user texts are shown as typed.
class PlainLabel : public QLabel {
    Q_OBJECT

public:
    explicit PlainLabel(const QString& text = QString(), QWidget* parent = nullptr);
};
