#pragma once

#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame of the course file's small dialogs: title, content, then "Annuler" (text button,
// left) and "Enregistrer" (filled, right). The dialog outlives the frame; its opener
// deletes it once answered.
class CourseDialogFrame {
public:
    CourseDialogFrame(QWidget* parent, const QString& objectName, const QString& title);

    QDialog* dialog() const { return m_dialog; }
    void addContent(QWidget* content);
    // By default "Enregistrer" accepts the dialog; a given check may keep it open.
    void addButtons(bool acceptsOnSave = true);
    QPushButton* saveButton() const { return m_save; }

private:
    QDialog* m_dialog;
    QVBoxLayout* m_column;
    QPushButton* m_save = nullptr;
};
