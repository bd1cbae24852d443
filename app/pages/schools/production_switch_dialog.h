#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

// The one-way switch to production mode asks first; only its two buttons close it.
class ProductionSwitchDialog : public QDialog {
    Q_OBJECT

public:
    static const QString kTitle;
    static const QString kMessage;

    explicit ProductionSwitchDialog(QWidget* parent = nullptr);

    // True only when the user confirmed.
    static QCoro::Task<bool> ask(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_answered = false;
};
