#pragma once

#include <QAbstractScrollArea>
#include <QHash>

#include <functional>

// A scrolling grid of equal cards that builds each card only when its row comes into view and
// lets go of rows far out of view, so that a list of thousands opens as fast as a short one.
// The cards sit straight in the viewport, placed by the scroll position: no widget as tall as
// the whole list, so that hundreds of thousands of rows scroll to their very end. The keyboard
// goes from card to card in their order, and the card it lands on is scrolled into view.
class LazyCardGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int margin = 16;
    static constexpr int spacing = 14;

    using Builder = std::function<QWidget*(int index)>;
    using ColumnsFor = std::function<int(int width)>;

    LazyCardGrid(int count, int cardHeight, ColumnsFor columnsFor, Builder builder, QWidget* parent = nullptr);

    int count() const { return m_count; }
    int columns() const { return m_columns; }
    int builtCount() const { return static_cast<int>(m_cards.size()); }
    // The card at that position when it is built, else none.
    QWidget* cardAt(int index) const { return m_cards.value(index); }
    // The height of the whole grid, margins included.
    qint64 contentHeight() const;
    // Builds the visible rows now (the grid otherwise does it when it is laid out or scrolled).
    void refresh();
    // Gives the keyboard to the card at that position, brought into view, once the grid is laid out.
    void focusCard(int index);
    // Opens scrolled to that place, once the grid is laid out tall enough for it, unless the
    // user or the keyboard scrolls first: a list built again keeps the place the user left.
    void startAt(int scrollValue);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int rowCount() const;
    qint64 rowTop(int row) const;
    // The position of the built card that holds the widget, else -1.
    int cardIndexOf(const QWidget* widget) const;
    // The widgets of the card that Tab stops at, in the card's order.
    static QList<QWidget*> tabStops(QWidget* card);
    QWidget* nextTabStop(int index, QWidget* from, bool next);
    void scrollToCard(int index);

    int m_count;
    int m_cardHeight;
    ColumnsFor m_columnsFor;
    Builder m_builder;
    int m_columns = 1;
    int m_focusPending = -1;
    int m_startAt = -1;
    QHash<int, QWidget*> m_cards;
};
