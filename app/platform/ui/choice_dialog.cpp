/*
 * Builds a dialog with one button per option, opens it without blocking and suspends until it
 * finishes. The position travels through the dialog's integer result, shifted by one to stay apart
 * from a rejection.
 */
#include "platform/ui/choice_dialog.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// The title and options are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<std::optional<int>> ChoiceDialog::choose(QWidget* parent, QString title, QList<Option> options)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("choiceDialog"));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(280);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 24, 0, 12);
    auto* heading = new PlainLabel(title, dialog);
    heading->setFont(Theme::headlineSmall());
    heading->setContentsMargins(24, 0, 24, 12);
    column->addWidget(heading);
    for (int position = 0; position < options.size(); ++position) {
        auto* entry = new QToolButton(dialog);
        entry->setObjectName(QStringLiteral("choice%1").arg(position));
        entry->setText(options[position].label);
        entry->setIcon(MaterialIcon::icon(options[position].icon, Theme::colors().onSurfaceVariant));
        entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        entry->setAutoRaise(true);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        entry->setMinimumHeight(48);
        entry->setCursor(Qt::PointingHandCursor);
        // QDialog::Rejected is 0, so the first option must finish with 1: position 0 is sent as 1
        // and comes back as 0 at the end.
        QObject::connect(entry, &QToolButton::clicked, dialog, [d = dialog.data(), position] { d->done(position + 1); });
        column->addWidget(entry);
    }
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    // With no result the dialog pointer is not touched again.
    if (!result)
        co_return std::nullopt;
    dialog->deleteLater();
    // Closing the dialog or pressing Escape rejects it, which lands here as 0.
    if (*result <= 0)
        co_return std::nullopt;
    co_return *result - 1;
}
