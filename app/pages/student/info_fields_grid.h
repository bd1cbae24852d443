#pragma once

#include <QLayout>
#include <QList>

// The information fields in equal columns: three from 900 logical pixels of width, two from
// 560, else one; 12 apart both ways, in order left to right and top to bottom.
class InfoFieldsGrid : public QLayout {
public:
    static constexpr int gap = 12;

    explicit InfoFieldsGrid(QWidget* parent = nullptr);
    ~InfoFieldsGrid() override;

    static int columnsFor(int width);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
};
