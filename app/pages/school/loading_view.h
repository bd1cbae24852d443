#pragma once

#include <QWidget>

// A centred progress ring shown while a tab's list loads.
class LoadingView : public QWidget {
    Q_OBJECT

public:
    explicit LoadingView(QWidget* parent = nullptr);
};
