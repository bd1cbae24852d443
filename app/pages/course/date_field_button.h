#pragma once

#include "platform/ui/date_field.h"

#include <QDate>

#include <functional>
#include <optional>

// The lesson and evaluation forms' date field, which keeps its own date: "Choisir une date" in
// the placeholder colour while there is none. A tap opens the date picker between 1 January
// 2000 and 1 January 2100; dismissing it keeps the date.
class DateFieldButton : public DateField {
    Q_OBJECT

public:
    explicit DateFieldButton(const QString& label, QWidget* parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);

    // Chooses the date; the default opens the calendar dialog. Tests answer themselves.
    using Chooser = std::function<std::optional<QDate>(QWidget* parent, QDate first, QDate last, QDate initial)>;
    static void setChooser(Chooser chooser);

Q_SIGNALS:
    void dateChosen(QDate date);

private:
    void choose();

    std::optional<QDate> m_date;
};
