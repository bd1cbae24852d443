#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class Navigator;
class ScaffoldMessenger;

// The application's root window: title "DORVEL", the page stack with its home page, and the
// window-level bottom-message area.
class MyApp : public QWidget {
    Q_OBJECT

public:
    explicit MyApp(QWidget* home, QWidget* parent = nullptr);
    ~MyApp() override;

    Navigator* navigator() const { return m_navigator; }

    // The root's bottom-message area; empty while no root exists.
    static ScaffoldMessenger* scaffoldMessengerKey();

    // Installs the theme and the locale on the toolkit; done once before the first window.
    static void configureToolkit();

protected:
    // Closed by the user with typing not saved in any of its screens, the window asks first and
    // stays open unless the user drops it. A signal ends the program without closing it.
    void closeEvent(QCloseEvent* event) override;

private:
    QCoro::Task<void> fermerApresAccord();

    bool m_fermetureAccordee = false;
    bool m_questionPosee = false;
    Navigator* m_navigator;
    ScaffoldMessenger* m_messenger;
};
