/*
 * Builds digits-only count fields and converts both ways between their text and numbers, with an
 * absent value kept apart from zero.
 */
#include "pages/statistics/champ_nombre.h"

#include "platform/ui/text_form_field.h"

#include <QLineEdit>

TextFormField* ChampNombre::creer(const QString& label, const QString& name)
{
    TextFormField::Options options;
    options.label = label;
    options.digitsOnly = true;
    // Nine digits at most: a longer count would not read as a number and would skip the checks.
    options.maxLength = 9;
    auto* field = new TextFormField(options);
    field->setObjectName(name.isEmpty() ? label : name);
    field->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

void ChampNombre::remplir(TextFormField* field, const QString& texte)
{
    // QLineEdit cuts text longer than its maxLength, so the limit has to grow before the text is
    // set: a 12-digit count raises it from 9 to 12.
    if (texte.size() > field->input()->maxLength())
        field->input()->setMaxLength(static_cast<int>(texte.size()));
    field->setText(texte);
}

std::optional<qint64> ChampNombre::valeur(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    // Text with other characters, or a number beyond the qint64 range, leaves ok false and gives
    // nothing instead of 0.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString ChampNombre::texte(const QVariant& value)
{
    return value.isNull() || !value.isValid() ? QString() : QString::number(value.toLongLong());
}
