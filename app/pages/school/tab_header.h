#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;
class QLineEdit;

// The header of the students and courses tabs: a bold title, a rounded search field with its
// clear button, and room at the end for the tab's own buttons.
class TabHeader : public QWidget {
    Q_OBJECT

public:
    TabHeader(const QString& title, const QString& hint, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QAction* clearAction() const { return m_clear; }
    void addTrailing(QWidget* widget);

Q_SIGNALS:
    void searchChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    QLineEdit* m_search;
    QAction* m_clear;
};
