#pragma once

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;

// "Nouvelle salle": asks for a room number; answers it trimmed, or nothing when it is blank or
// the dialog is cancelled.
class AjoutSalleDialog : public QDialog {
    Q_OBJECT

public:
    explicit AjoutSalleDialog(QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QString>> ask(QWidget* parent);

    QLineEdit* numeroField() const { return m_numeroController; }
    std::optional<QString> answer() const { return m_answer; }
    void _valider();

private:
    QLineEdit* m_numeroController;
    std::optional<QString> m_answer;
};
