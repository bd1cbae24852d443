#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// A panel rising from the bottom of the main window over a scrim, under a drag handle, at most
// maxWidth wide; a tap outside the panel or Escape dismisses it. It follows the window's size.
class BottomSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxWidth = 640;

    QWidget* panel() const { return m_panel; }

protected:
    // The panel's column gets these margins and spacing, and starts with the drag handle.
    BottomSheet(QWidget* window, const QString& panelName, const QMargins& margins, int spacing);

    QVBoxLayout* column() const { return m_column; }
    // The panel's height at the given width, before the window cuts it.
    virtual int wantedHeight(int width) const = 0;
    // A tap outside the panel, or Escape.
    virtual void dismiss() = 0;
    // What the panel leaves of the window above it.
    void setSpaceAbove(int space) { m_spaceAbove = space; }
    void place();
    void showOver();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QWidget* m_panel;
    QVBoxLayout* m_column;
    int m_spaceAbove = 0;
};
