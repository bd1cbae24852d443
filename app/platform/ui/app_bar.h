#pragma once

#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QToolButton;
class PlainLabel;

// A page's title bar. When its page was pushed over another, it offers the way back; a frame
// with a side drawer adds the drawer's menu button after it, so that the way back stays.
class AppBar : public QWidget {
    Q_OBJECT

public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void addActionWidget(QWidget* action);
    void setMenuAction(std::function<void()> openMenu);
    bool showsBack() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateLeading();
    // The way back, once the user agreed to drop what is typed in the page.
    QCoro::Task<void> revenir();

    PlainLabel* m_title;
    QToolButton* m_leading;
    QToolButton* m_menu;
    QHBoxLayout* m_actions;
    std::function<void()> m_openMenu;
    bool m_back = false;
};
