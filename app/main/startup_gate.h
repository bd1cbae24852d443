#pragma once

#include "main/app_start_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class AppDatabase;
class QStackedLayout;
class SplashPage;

// The root's page: decides at every start, and again after each code validation, whether the
// user sees the identification page, the code-validation page, the schools home or an error
// page. While it decides it shows the splash for at least the minimum time.
class StartupGate : public QWidget {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds minimumSplash{4000};
        // Builds the schools home; the default is ListeEcolesPage.
        std::function<QWidget*()> readyPage;
    };

    explicit StartupGate(AppDatabase& database, QWidget* parent = nullptr);
    StartupGate(AppDatabase& database, Options options, QWidget* parent = nullptr);

    QWidget* currentPage() const { return m_page; }
    QString loadingMessage() const { return m_state.loadingMessage; }

    // Runs the whole sequence again, splash and minimum time included.
    void _refresh();

    static const QString kNoInternetText;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct StartupGateState {
        quint64 run = 0;
        QString loadingMessage;
        std::optional<QString> telephone;
        std::optional<QString> uuid;
        bool storedCodeUnreadable = false;
    };

    QCoro::Task<void> _follow(quint64 run);
    QCoro::Task<AppStartState> _loadWithMinDelay();
    QCoro::Task<AppStartState> _runStartupTasks();
    QCoro::Task<void> _recupererToken();
    void _setLoadingMessage(const QString& message);
    void _showErrorToast(const QString& text);
    void _showNoInternetToast();
    void showPage(QWidget* page);
    QWidget* pageFor(AppStartState outcome);

    AppDatabase& m_database;
    Options m_options;
    StartupGateState m_state;
    QStackedLayout* m_stack;
    QPointer<QWidget> m_page;
    QPointer<SplashPage> m_splash;
    bool m_started = false;
};
