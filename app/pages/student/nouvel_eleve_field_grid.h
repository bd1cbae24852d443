#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

// The new-student form's fields: two columns of equal width, 12 apart across and down, once
// the grid is 620 logical pixels wide; one column below.
class NouvelEleveFieldGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int twoColumnsFrom = 620;
    static constexpr int spacing = 12;

    explicit NouvelEleveFieldGrid(QList<QWidget*> fields, QWidget* parent = nullptr);

    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QList<QWidget*> m_fields;
    QGridLayout* m_grid;
    int m_columns = 0;
};
