#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// One line of the course information: pictogram, muted label above the value, and an edit
// button only when an edit action is given.
class InfoTile : public QWidget {
public:
    InfoTile(const QPixmap& icon, const QString& label, const QString& value, std::function<void()> onEdit,
             QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);
    QToolButton* editButton() const { return m_edit; }

private:
    QLabel* m_label;
    QLabel* m_value;
    QToolButton* m_edit = nullptr;
};
