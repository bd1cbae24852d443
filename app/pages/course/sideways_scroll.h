#pragma once

#include <QScrollArea>

// A row at least minWidth wide that scrolls sideways in a narrower space; its height follows
// the row, plus the scroll bar only while the bar is needed.
class SidewaysScroll : public QScrollArea {
public:
    SidewaysScroll(QWidget* row, int minWidth, QWidget* parent = nullptr);

    bool scrolls() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    int m_minWidth;
};
