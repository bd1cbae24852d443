/*
 * Each declaration is a child object of its screen, found again by walking the object tree, so
 * there is no separate list to keep up to date; an empty result skips the dialog.
 */
#include "platform/ui/unsaved_typing.h"

#include "platform/ui/confirm_dialog.h"

#include <QWidget>

UnsavedTyping::UnsavedTyping(QWidget* screen, What what) : QObject(screen), m_what(std::move(what)) {}

void UnsavedTyping::declare(QWidget* screen, What what)
{
    // The screen, as parent, deletes the object with itself, so the pointer is not kept.
    new UnsavedTyping(screen, std::move(what));
}

QStringList UnsavedTyping::within(const QWidget* root)
{
    QStringList lost;
    if (!root)
        return lost;
    // Declarations are children of their screens: the tree holds them, kept screens included.
    for (const UnsavedTyping* declaration : root->findChildren<UnsavedTyping*>())
        if (const std::optional<QString> what = declaration->m_what())
            lost << *what;
    return lost;
}

QString UnsavedTyping::question(const QStringList& lost, const QString& consequence)
{
    QString listed = lost.value(0);
    // Three entries a, b and c read "a, b et c"; an empty list leaves the text empty.
    for (int i = 1; i < lost.size(); ++i)
        listed += (i == lost.size() - 1 ? QStringLiteral(" et ") : QStringLiteral(", ")) + lost.at(i);
    return QStringLiteral("Les modifications %1 ne sont pas enregistrées. %2").arg(listed, consequence);
}

QCoro::Task<bool> UnsavedTyping::mayDiscard(QWidget* parent, QPointer<QWidget> root, QString consequence)
{
    // A root already deleted reads as null here, so nothing is found and the answer is true.
    co_return co_await mayDiscard(parent, within(root), std::move(consequence));
}

QCoro::Task<bool> UnsavedTyping::mayDiscard(QWidget* parent, QStringList lost, QString consequence)
{
    if (lost.isEmpty())
        co_return true;
    co_return co_await ConfirmDialog::ask(
        parent, {QStringLiteral("Modifications non enregistrées"), question(lost, consequence), QStringLiteral("Abandonner")});
}

QCoro::Task<bool> UnsavedTyping::mayCloseForm(QWidget* form, QString lost)
{
    // The list has one entry even when lost is an empty text, so this path asks every time.
    co_return co_await mayDiscard(form, QStringList{std::move(lost)}, QStringLiteral("Fermer le formulaire les abandonne."));
}
