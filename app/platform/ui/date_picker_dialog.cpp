#include "platform/ui/date_picker_dialog.h"

#include "platform/ui/dialog_finished.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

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
    // Enter or a double click on a day chooses it, as "OK" does.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    watchYearField();
}

// The calendar's year field only turns the page: a year typed and then confirmed (Enter, Tab,
// or "OK" straight away) would leave the day chosen before, often today's.
void DatePickerDialog::watchYearField()
{
    m_yearField = m_calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    if (!m_yearField)
        return;
    m_yearField->installEventFilter(this);
    connect(m_yearField, &QSpinBox::editingFinished, this, [this] { takeYear(m_yearField->value()); });
}

void DatePickerDialog::takeYear(int year)
{
    const QDate selected = m_calendar->selectedDate();
    if (!selected.isValid() || year == selected.year())
        return;
    const QDate firstOfMonth(year, selected.month(), 1);
    const QDate sameDay(year, selected.month(), qMin(selected.day(), firstOfMonth.daysInMonth()));
    m_calendar->setSelectedDate(qBound(m_calendar->minimumDate(), sameDay, m_calendar->maximumDate()));
}

bool DatePickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_yearField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // As Tab does: the year is taken and the dialog stays open for the day.
            m_yearField->interpretText();
            takeYear(m_yearField->value());
            if (auto* days = m_calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
                days->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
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
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (!result)
        co_return std::nullopt;
    const QDate picked = dialog->selectedDate();
    dialog->deleteLater();
    if (*result != QDialog::Accepted)
        co_return std::nullopt;
    co_return picked;
}
