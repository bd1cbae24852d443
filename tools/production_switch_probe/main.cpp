// Starts the schools home on the store of the working folder, taps its title seven times and
// confirms the switch, as a user would. The process's exit code is the application's.

#include "config/app_mode.h"
#include "main/my_app.h"
#include "pages/schools/liste_ecoles_page.h"
#include "store/app_database.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

namespace {

void confirmWhenAsked()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible() || dialog->objectName() != QLatin1String("productionSwitchDialog"))
            continue;
        if (auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))) {
            confirm->click();
            return;
        }
    }
    QTimer::singleShot(20, &confirmWhenAsked);
}

QCoro::Task<void> start(std::unique_ptr<MyApp>& root)
{
    co_await AppMode::instance().initialize();
    co_await AppDatabase::instance().initialize();
    auto* home = new ListeEcolesPage;
    root = std::make_unique<MyApp>(home);
    root->resize(1040, 800);
    root->show();
    // The home starts its background cycle when shown; the taps come while it may still run.
    QTimer::singleShot(50, home, [home] {
        for (int tap = 0; tap < 7; ++tap)
            home->_onTitleTap();
        confirmWhenAsked();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    MyApp::configureToolkit();
    std::unique_ptr<MyApp> root;
    auto started = start(root);
    Q_UNUSED(started);
    // Never hangs a test: a switch that does not end the process fails with 3.
    QTimer::singleShot(20000, &application, [] { QCoreApplication::exit(3); });
    const int code = application.exec();
    root.reset();
    std::printf("exit %d\n", code);
    return code;
}
