#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LoadedForm;
class QLineEdit;
class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame of the course file's small dialogs: title, content, then "Annuler" (text button,
// left) and "Enregistrer" (filled, right). The dialog outlives the frame; its opener
// deletes it once answered.
class CourseDialogFrame {
public:
    // Given what the dialog loaded once it is open, and none once it answers: the opener makes
    // an untouched field follow the store meanwhile.
    using Ouvert = std::function<void(LoadedForm*)>;

    CourseDialogFrame(QWidget* parent, const QString& objectName, const QString& title);

    QDialog* dialog() const { return m_dialog; }
    void addContent(QWidget* content);
    // By default "Enregistrer" accepts the dialog; a given check may keep it open.
    void addButtons(bool acceptsOnSave = true);
    QPushButton* saveButton() const { return m_save; }
    // Return in the field presses "Enregistrer", as in every other dialog's last field.
    void saveOnReturn(QLineEdit* field);

    // Opens the dialog with the keyboard in first and, while it is open, hands the opener the
    // form it loaded so that the opener can show the store's values in untouched fields.
    // Answers how it ended; none when it went with its window.
    QCoro::Task<std::optional<int>> openFollowed(QWidget* first, LoadedForm& charge, const Ouvert& ouvert);

private:
    QDialog* m_dialog;
    QVBoxLayout* m_column;
    QPushButton* m_save = nullptr;
};
