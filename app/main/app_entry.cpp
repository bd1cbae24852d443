#include "main/app_entry.h"

#include "database/app_database.h"
#include "database/error_text.h"

#include <QApplication>
#include <QMainWindow>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

QCoro::Task<void> startApplication(QMainWindow* window)
{
    try {
        co_await AppDatabase::instance().initialize();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(error)));
    }
    window->show();
}

} // namespace

int dorvel_app_main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorvel"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("DORVEL"));
    window.resize(1280, 720);
    startApplication(&window);
    return application.exec();
}
