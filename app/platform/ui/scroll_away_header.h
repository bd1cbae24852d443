#pragma once

#include <QPointer>
#include <QWidget>

// A header over a scrolling body that gives its room to the body on short windows: the wheel
// over the body first slides the header up out of sight, and brings it back once what scrolls in
// the body is back at its top. The header comes back at once when it takes the keyboard focus.
// Headers nest: the outer one goes first and comes back last. The wheel and the focus reach them
// through a filter installed on the application with the others (ApplicationFilters).
class ScrollAwayHeader : public QWidget {
    Q_OBJECT

public:
    ScrollAwayHeader(QWidget* header, QWidget* body, QWidget* parent = nullptr);

    QWidget* header() const { return m_header; }
    QWidget* body() const { return m_body; }
    // How much of the header is out of sight, from 0 to its height.
    int hiddenHeight() const { return m_hidden; }
    // The header in full sight again.
    void reveal();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The filter that moves the headers.
    static QObject* applicationFilter(QObject* parent);
    // Moves the headers around `target` for a vertical wheel of `delta` pixels (negative: down);
    // answers whether they took the whole of it.
    static bool takeWheel(QWidget* target, int delta);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int headerHeight() const;
    void setHiddenHeight(int hidden);
    void place();

    QPointer<QWidget> m_header;
    QPointer<QWidget> m_body;
    int m_hidden = 0;
};
