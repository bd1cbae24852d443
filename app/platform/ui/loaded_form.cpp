#include "platform/ui/loaded_form.h"

#include "platform/ui/text_form_field.h"

#include <QPlainTextEdit>

LoadedForm::Field LoadedForm::of(TextFormField* field)
{
    return {[field] { return field->text(); }, [field](const QString& text) { field->setText(text); }};
}

LoadedForm::Field LoadedForm::of(QPlainTextEdit* edit)
{
    return {[edit] { return edit->toPlainText(); }, [edit](const QString& text) { edit->setPlainText(text); }};
}

int LoadedForm::add(Field field)
{
    m_loaded << field.text();
    m_fields << std::move(field);
    return count() - 1;
}

void LoadedForm::takeShown()
{
    for (int field = 0; field < count(); ++field)
        m_loaded[field] = m_fields.at(field).text();
}

void LoadedForm::takeShown(int field)
{
    if (field >= 0 && field < count())
        m_loaded[field] = m_fields.at(field).text();
}

void LoadedForm::follow(int field, const QString& stored)
{
    if (field < 0 || field >= count())
        return;
    // A field typed over keeps its text, measured from now on against the store's: typing back
    // what the form first showed is then a change to write over the newer value.
    if (changed(field)) {
        m_loaded[field] = stored;
        return;
    }
    const Field& shown = m_fields.at(field);
    // Shown again only when it differs: the caret of a field the user stands in stays put.
    if (shown.text() != stored)
        shown.show(stored);
    // What the field makes of it, which is what a later look compares with.
    m_loaded[field] = shown.text();
}

bool LoadedForm::changed(int field) const
{
    return field >= 0 && field < count() && m_fields.at(field).text() != m_loaded.at(field);
}

bool LoadedForm::cleared(int field) const
{
    return changed(field) && m_fields.at(field).text().trimmed().isEmpty();
}

bool LoadedForm::anyChanged() const
{
    for (int field = 0; field < count(); ++field)
        if (changed(field))
            return true;
    return false;
}

std::optional<QString> LoadedForm::typed(int field) const
{
    if (!changed(field))
        return std::nullopt;
    return m_fields.at(field).text().trimmed();
}

std::optional<std::optional<QString>> LoadedForm::typedOrCleared(int field) const
{
    const std::optional<QString> text = typed(field);
    if (!text)
        return std::nullopt;
    if (text->isEmpty())
        return std::optional<QString>();
    return text;
}
