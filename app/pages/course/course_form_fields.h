#pragma once

#include "platform/ui/loaded_form.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class DateFieldButton;
class PeriodeSelector;

// The fields the lesson and evaluation forms share, as the loaded form reads them: the chosen
// date and period live in the form, the widget showing them may not be built yet.
class CourseFormFields {
public:
    static LoadedForm::Field date(std::optional<QDate>& date, std::function<DateFieldButton*()> shown);
    static LoadedForm::Field periode(std::optional<QString>& periodeUuid, std::function<PeriodeSelector*()> shown);
};
