#pragma once

#include <QDate>
#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QCalendarWidget;

// The toolkit's date picker: a calendar between two days, with its own English labels as the
// system's date pickers have.
class DatePickerDialog : public QDialog {
public:
    DatePickerDialog(QDate first, QDate last, QDate initial, QWidget* parent = nullptr);

    QDate selectedDate() const;

    // Modal: the chosen day, or nothing when cancelled.
    static std::optional<QDate> choose(QWidget* parent, QDate first, QDate last, QDate initial);
    // Awaited without a nested event loop: the chosen day, or nothing when cancelled.
    static QCoro::Task<std::optional<QDate>> chooseAsync(QWidget* parent, QDate first, QDate last, QDate initial);

private:
    QCalendarWidget* m_calendar;
};
