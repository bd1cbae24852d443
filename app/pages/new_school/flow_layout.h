#pragma once

#include <QLayout>
#include <QList>

// A wrapping flow. With a column threshold, items stand two per row, each (W - spacing) / 2
// wide, once the width W reaches it, and one per row across the full width below; without one
// (0), items keep their natural width and wrap.
class NouvelleEcoleFlowLayout : public QLayout {
public:
    NouvelleEcoleFlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing, int twoColumnsFrom);
    ~NouvelleEcoleFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

    int columnsFor(int width) const;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
    int m_twoColumnsFrom;
};
