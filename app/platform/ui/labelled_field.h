#pragma once

#include <QString>

class QWidget;

// A field with its label above it, in the small body style and the muted colour the text fields
// give theirs.
class LabelledField {
public:
    static QWidget* wrap(const QString& label, QWidget* field);
};
