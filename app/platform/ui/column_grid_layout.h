#pragma once

#include <QLayout>
#include <QList>

#include <functional>
#include <optional>

// Equal columns whose number depends on the width available, with the same gap between tiles
// in both directions. Tiles take their own height, or a fixed share of their width.
class ColumnGridLayout : public QLayout {
public:
    using ColumnsFor = std::function<int(int width)>;

    ColumnGridLayout(ColumnsFor columnsFor, int gap, QWidget* parent = nullptr);
    ~ColumnGridLayout() override;

    // Every tile height / width = ratio (3/4 for 4 wide by 3 high).
    void setAspect(std::optional<qreal> heightPerWidth) { m_aspect = heightPerWidth; }
    // Tiles take the height of the tallest tile of their row instead of their own.
    void setFillRow(bool fill) { m_fillRow = fill; }
    int columnsFor(int width) const { return qMax(1, m_columnsFor(width)); }
    int tileWidth(int width) const;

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
    int tileHeight(QLayoutItem* item, int tileWidth) const;
    int arrange(const QRect& rect, bool apply) const;

    ColumnsFor m_columnsFor;
    int m_gap;
    std::optional<qreal> m_aspect;
    bool m_fillRow = false;
    QList<QLayoutItem*> m_items;
};
