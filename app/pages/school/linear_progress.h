#pragma once

#include <QProgressBar>

// A thin indeterminate progress bar shown while the filters load.
class LinearProgress : public QProgressBar {
    Q_OBJECT

public:
    explicit LinearProgress(QWidget* parent = nullptr);
};
