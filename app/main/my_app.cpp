#include "main/my_app.h"

#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/theme.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

MyApp::MyApp(QWidget* home, QWidget* parent)
    : QWidget(parent), m_navigator(new Navigator(this)), m_messenger(nullptr)
{
    setWindowTitle(QStringLiteral("DORVEL"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    m_navigator->setRoot(home);
    m_messenger = new ScaffoldMessenger(this);
    ScaffoldMessenger::setWindowMessenger(m_messenger);
}

MyApp::~MyApp()
{
    if (ScaffoldMessenger::windowMessenger() == m_messenger)
        ScaffoldMessenger::setWindowMessenger(nullptr);
}

ScaffoldMessenger* MyApp::scaffoldMessengerKey()
{
    return ScaffoldMessenger::windowMessenger();
}

void MyApp::configureToolkit()
{
    // Only US English is declared: the toolkit's own labels stay English, our texts are French.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Theme::apply(*application);
}
