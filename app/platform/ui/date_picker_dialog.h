#pragma once

#include <QDate>
#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QCalendarWidget;
class QSpinBox;

// The toolkit's date picker: a calendar between two days, with its own English labels as the
// system's date pickers have. A year typed in its year field moves the chosen day to that year.
class DatePickerDialog : public QDialog {
public:
    DatePickerDialog(QDate first, QDate last, QDate initial, QWidget* parent = nullptr);

    QDate selectedDate() const;

    // Modal: the chosen day, or nothing when cancelled.
    static std::optional<QDate> choose(QWidget* parent, QDate first, QDate last, QDate initial);
    // Awaited without a nested event loop: the chosen day, or nothing when cancelled.
    static QCoro::Task<std::optional<QDate>> chooseAsync(QWidget* parent, QDate first, QDate last, QDate initial);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchYearField();
    void takeYear(int year);

    QCalendarWidget* m_calendar;
    QSpinBox* m_yearField = nullptr;
};
