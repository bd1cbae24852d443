#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class TextFormField;

// The count fields of the statistics entry pages: digits only, nine at most, and what they
// read and show.
class ChampNombre {
public:
    // Named `name`, or after its label when none is given.
    static TextFormField* creer(const QString& label, const QString& name = QString());
    // A stored count is shown whole even when longer than what can be typed: cut, it would be
    // saved back cut.
    static void remplir(TextFormField* field, const QString& texte);
    // A trimmed decimal integer; nothing when blank or unreadable.
    static std::optional<qint64> valeur(const QString& text);
    // A stored count as text; empty when there is none.
    static QString texte(const QVariant& value);
};
