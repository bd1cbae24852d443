/*
 * Sets up the root window and guards its closing. A close that finds unsaved typing is ignored and
 * starts a coroutine that asks the user; on consent it sets a flag and calls close again, which
 * then passes the check at once.
 */
#include "main/my_app.h"

#include "platform/ui/application_filters.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"

#include <QApplication>
#include <QCloseEvent>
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
    // Withdrawn only if still this window's own, so that a messenger registered later by another
    // root stays in place.
    if (ScaffoldMessenger::windowMessenger() == m_messenger)
        ScaffoldMessenger::setWindowMessenger(nullptr);
}

void MyApp::closeEvent(QCloseEvent* event)
{
    if (m_fermetureAccordee || UnsavedTyping::within(this).isEmpty()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    // While a question is open, further close attempts are ignored without asking twice.
    if (!m_questionPosee)
        UnawaitedTask::start(fermerApresAccord());
}

QCoro::Task<void> MyApp::fermerApresAccord()
{
    m_questionPosee = true;
    const StillShown fenetre(this);
    const bool fermer = co_await UnsavedTyping::mayDiscard(this, this, QStringLiteral("Fermer la fenêtre les abandonne."));
    // The window may have gone during the wait, so this check comes before any member is touched.
    if (!fenetre)
        co_return;
    // Reset even on refusal, so that the next close asks again.
    m_questionPosee = false;
    if (!fermer)
        co_return;
    m_fermetureAccordee = true;
    close();
}

ScaffoldMessenger* MyApp::scaffoldMessengerKey()
{
    return ScaffoldMessenger::windowMessenger();
}

void MyApp::configureToolkit()
{
    // Only US English is declared: the toolkit's own labels stay English, our texts are French.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Theme::apply(*application);
        ApplicationFilters::install(*application);
    }
}
