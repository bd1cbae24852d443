/*
 * A date field that remembers its date and, when tapped, asks a chooser for a new one. The chooser
 * is shared by all instances and replaceable; an empty one brings back the calendar dialog.
 */
#include "pages/course/date_field_button.h"

#include "pages/course/cours_dates.h"
#include "platform/ui/date_picker_dialog.h"

namespace {

DateFieldButton::Chooser& chooserOverride()
{
    static DateFieldButton::Chooser chooser;
    return chooser;
}

} // namespace

DateFieldButton::DateFieldButton(const QString& label, QWidget* parent) : DateField(label, Look::banded, parent)
{
    setPlaceholderText(CoursDates::display(std::nullopt));
    connect(this, &DateField::tapped, this, &DateFieldButton::choose);
}

void DateFieldButton::setChooser(Chooser chooser)
{
    chooserOverride() = std::move(chooser);
}

void DateFieldButton::setDate(std::optional<QDate> date)
{
    m_date = date;
    // No date means an empty text, which lets the placeholder show.
    setShownText(date ? CoursDates::display(date) : QString());
}

void DateFieldButton::choose()
{
    const QDate first(2000, 1, 1);
    const QDate last(2100, 1, 1);
    const QDate initial = m_date.value_or(QDate::currentDate());
    const Chooser chooser = chooserOverride();
    const std::optional<QDate> picked = chooser ? chooser(this, first, last, initial)
                                                : DatePickerDialog::choose(this, first, last, initial);
    if (!picked || !picked->isValid())
        return;
    // The signal is sent only for a date picked here, so setDate called from code stays silent.
    setDate(*picked);
    Q_EMIT dateChosen(*picked);
}
