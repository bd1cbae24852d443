#pragma once

#include "platform/ui/loaded_form.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <optional>

class DateFieldButton;
class PeriodeSelector;

// The fields the lesson and evaluation forms share, as the loaded form reads them: the chosen
// date and period live in the form, and the widget showing them, when the form has one, shows
// what the store brings.
class CourseFormFields {
public:
    static LoadedForm::Field date(std::optional<QDate>& date, QPointer<DateFieldButton> shown);
    static LoadedForm::Field periode(std::optional<QString>& periodeUuid, QPointer<PeriodeSelector> shown);
    // The text the date field reads for a date as the course file shows it: a text that is no
    // d/m/y date ("--" for none) reads as the blank field does, so following it changes nothing.
    static QString texteDate(const QString& shown);
};
