#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;

// The course file's bar: the period filter, then the section buttons, centred on one line. Where
// the line would not fit the space given, the filter takes a line of its own above the buttons,
// so that every button shows whole; only buttons wider than the space scroll sideways.
class CoursBarRow : public QWidget {
    Q_OBJECT

public:
    explicit CoursBarRow(QWidget* lead, QWidget* parent = nullptr);

    void addButton(QPushButton* button);
    // The width this row is given, read on the space's own resizes (the row itself is never
    // narrower than what it holds).
    void followWidthOf(QWidget* space);
    // Lays the row out again for the space's width, after the filter or a button changed size.
    void fit();
    bool leadAbove() const { return m_leadAbove; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int oneLineWidth() const;
    void placeLead(bool above);

    QWidget* m_lead;
    QWidget* m_space = nullptr;
    QHBoxLayout* m_top;
    QHBoxLayout* m_line;
    QList<QPushButton*> m_buttons;
    bool m_leadAbove = false;
};
