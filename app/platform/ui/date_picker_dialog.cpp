#include "platform/ui/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

// Parented to the caller's window, not the caller: a field's own style sheet would otherwise
// reach the dialog's buttons.
DatePickerDialog::DatePickerDialog(QDate first, QDate last, QDate initial, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_calendar(new QCalendarWidget(this))
{
    setWindowTitle(QStringLiteral("Select date"));
    auto* column = new QVBoxLayout(this);
    m_calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(initial);
    column->addWidget(m_calendar);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

std::optional<QDate> DatePickerDialog::choose(QWidget* parent, QDate first, QDate last, QDate initial)
{
    DatePickerDialog dialog(first, last, initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedDate();
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::chooseAsync(QWidget* parent, QDate first, QDate last,
                                                                QDate initial)
{
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(first, last, initial, parent);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QDate picked = dialog->selectedDate();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return picked;
}
