#pragma once

#include <QWidget>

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

private:
    Navigator* m_navigator;
    ScaffoldMessenger* m_messenger;
};
