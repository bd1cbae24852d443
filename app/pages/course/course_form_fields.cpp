#include "pages/course/course_form_fields.h"

#include "pages/course/cours_dates.h"
#include "pages/course/date_field_button.h"
#include "pages/course/periode_selector.h"

LoadedForm::Field CourseFormFields::date(std::optional<QDate>& date, std::function<DateFieldButton*()> shown)
{
    return {[&date] { return CoursDates::forStorage(date); },
            [&date, shown](const QString& text) {
                date = CoursDates::parseDisplay(text);
                if (DateFieldButton* field = shown())
                    field->setDate(date);
            }};
}

LoadedForm::Field CourseFormFields::periode(std::optional<QString>& periodeUuid,
                                            std::function<PeriodeSelector*()> shown)
{
    return {[&periodeUuid] { return periodeUuid.value_or(QString()); },
            [&periodeUuid, shown](const QString& uuid) {
                periodeUuid = uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid);
                if (PeriodeSelector* selector = shown())
                    selector->choisir(periodeUuid);
            }};
}
