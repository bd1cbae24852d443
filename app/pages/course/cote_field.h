#pragma once

#include "models/eleve_item.h"

#include <QWidget>

class TextFormField;

// One student's mark: a dense field labelled with the full name, the initials in a small
// circle before it; blank or a number, else "Nombre invalide".
class CoteField : public QWidget {
public:
    CoteField(const EleveItem& eleve, const QString& texte, QWidget* parent = nullptr);

    const EleveItem& eleve() const { return m_eleve; }
    TextFormField* field() const { return m_field; }
    QString text() const;
    bool validate();

private:
    EleveItem m_eleve;
    TextFormField* m_field;
};
