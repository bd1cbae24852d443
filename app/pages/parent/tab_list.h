#pragma once

#include <QList>
#include <QScrollArea>

class QVBoxLayout;
class TabRow;

// The scrolling list of a child's tab: its lines with thin indented dividers between them, and
// room at the end so that the page's floating button never hides the last line.
class TabList : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int dividerIndent = 72;
    static constexpr int endSpace = 96;

    explicit TabList(QWidget* parent = nullptr);

    void addRow(TabRow* row);
    const QList<TabRow*>& rows() const { return m_rows; }

private:
    QVBoxLayout* m_column;
    QList<TabRow*> m_rows;
};
