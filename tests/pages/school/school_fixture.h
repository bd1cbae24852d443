#pragma once

#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "pages/school/ecole_detail_page.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/server_test_environment.h"
#include "support/store_sql.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QVariantList>

#include <functional>
#include <memory>

// What the school page's tests share: a real store and the local test server for each test, the
// root window the page is shown in with the bottom messages it showed, and the helpers that
// fill the store and wait on the page.
class SchoolFixture {
protected:
    std::unique_ptr<ServerTestEnvironment> env;
    std::unique_ptr<MyApp> root;
    AppDatabase& store = AppDatabase::instance();
    SyncService& sync = SyncService::instance();
    QList<SnackBarMessage> messages;

    // A fresh server and store, filled by `seed`.
    void startTest(const std::function<void()>& seed)
    {
        env = std::make_unique<ServerTestEnvironment>();
        sync.resetForTests();
        await(store.initialize());
        seed();
        messages.clear();
    }

    void endTest()
    {
        root.reset();
        waitUntil([&] { return !sync.isSyncRunning(); });
        sync.resetForTests();
        env.reset();
    }

    static void row(const QString& table, const SqlRow& values)
    {
        QStringList columns;
        QStringList marks;
        QVariantList args;
        for (const auto& [column, value] : values) {
            columns << column;
            marks << QStringLiteral("?");
            args << value;
        }
        StoreSql::execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          args);
    }

    // Bottom messages show one after another, each for its whole duration: once a test has read
    // the one shown, it puts it away so that the next one shows at once.
    static void putAwayShownMessage() { MyApp::scaffoldMessengerKey()->hideCurrentSnackBar(); }

    // The root window made the active one, as a click on it would: keys then reach its focus.
    bool activate()
    {
        QApplication::setActiveWindow(root.get());
        return QTest::qWaitForWindowActive(root.get(), hungWaitMs());
    }

    static bool settled(const EcoleDetailPage* page)
    {
        return !page->elevesEnChargement() && !page->coursEnChargement() && !page->fraisEnChargement();
    }

    template <typename D>
    static D* waitForDialog()
    {
        D* found = nullptr;
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
};
