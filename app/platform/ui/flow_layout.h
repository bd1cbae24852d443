#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row and wraps them to further lines when they do not fit, each at its
// natural width and centred on its line. With a column threshold, items stand two per row, each
// (W - spacing) / 2 wide, once the width W reaches it, and one per row across the full width
// below.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing, int twoColumnsFrom = 0);
    ~FlowLayout() override;

    void setAlignRight(bool right) { m_alignRight = right; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    bool inColumns() const { return m_twoColumnsFrom > 0; }
    int arrange(const QRect& rect, bool apply) const;
    int arrangeInColumns(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_hGap;
    int m_vGap;
    int m_twoColumnsFrom = 0;
    bool m_alignRight = false;
};
