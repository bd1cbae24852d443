/*
 * Builds the pairs of reader and writer through which a loaded form compares and updates a chosen
 * date or period. The values stay in the caller's variables, captured by reference, so these must
 * outlive the returned fields.
 */
#include "pages/course/course_form_fields.h"

#include "pages/course/cours_dates.h"
#include "pages/course/date_field_button.h"
#include "pages/course/periode_selector.h"

LoadedForm::Field CourseFormFields::date(std::optional<QDate>& date, QPointer<DateFieldButton> shown)
{
    return {[&date] { return CoursDates::forStorage(date); },
            [&date, shown](const QString& text) {
                date = CoursDates::parseDisplay(text);
                // The widget may be absent or already destroyed; the value is updated either way.
                if (shown)
                    shown->setDate(date);
            }};
}

LoadedForm::Field CourseFormFields::periode(std::optional<QString>& periodeUuid, QPointer<PeriodeSelector> shown)
{
    return {[&periodeUuid] { return periodeUuid.value_or(QString()); },
            [&periodeUuid, shown](const QString& uuid) {
                // An empty uuid stands for no period, mirroring the reader above.
                periodeUuid = uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid);
                if (shown)
                    shown->choisir(periodeUuid);
            }};
}

QString CourseFormFields::texteDate(const QString& shown)
{
    return CoursDates::forStorage(CoursDates::parseDisplay(shown));
}
