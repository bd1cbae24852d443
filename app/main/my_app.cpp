#include "main/my_app.h"

#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/theme.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

QPointer<ScaffoldMessenger> MyApp::s_messenger;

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
    s_messenger = m_messenger;
}

MyApp::~MyApp()
{
    if (s_messenger == m_messenger)
        s_messenger = nullptr;
}

ScaffoldMessenger* MyApp::scaffoldMessengerKey()
{
    return s_messenger.data();
}

void MyApp::configureToolkit()
{
    // Only US English is declared: the toolkit's own labels stay English, our texts are French.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Theme::apply(*application);
}
