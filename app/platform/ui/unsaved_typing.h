#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

// What a screen holds that the user typed and did not save. Each screen declares once how it
// names that ("de la fiche de …"); whoever is about to throw screens away (a filter change,
// leaving a page, closing the window) asks the user first, naming every screen, shown or kept
// out of sight, that would lose something, and asks nothing when none would.
class UnsavedTyping : public QObject {
    Q_OBJECT

public:
    // What the screen would lose, as it follows "Les modifications " ("de la leçon « X »");
    // none while nothing is typed.
    using What = std::function<std::optional<QString>()>;

    static void declare(QWidget* screen, What what);
    // What the screens within root (root included) would lose, in the order they stand.
    static QStringList within(const QWidget* root);
    // The question, when something within root would be lost: "Les modifications … ne sont pas
    // enregistrées.", then the consequence ("Changer de filtre les abandonne."). Answers true at
    // once when nothing would, else whether the user chose to drop it.
    static QCoro::Task<bool> mayDiscard(QWidget* parent, QPointer<QWidget> root, QString consequence);
    // The same for what one screen alone would lose, when only that screen goes.
    static QCoro::Task<bool> mayDiscard(QWidget* parent, QStringList lost, QString consequence);
    // The same when a form over the screen (a sheet, a dialog) closes with what it holds.
    static QCoro::Task<bool> mayCloseForm(QWidget* form, QString lost);
    // The question's text for what would be lost.
    static QString question(const QStringList& lost, const QString& consequence);

private:
    UnsavedTyping(QWidget* screen, What what);

    What m_what;
};
