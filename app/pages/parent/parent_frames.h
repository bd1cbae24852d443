#pragma once

#include <QString>

class QWidget;

// The frames both parent pages show in place of their content: a child centred in the free
// room, the loading ring, the failure text.
class ParentFrames {
public:
    // A wrapping text takes the whole width (and centres its lines); anything else keeps its size.
    static QWidget* centered(QWidget* child);
    // The centred ring, named "loadingView".
    static QWidget* loading();
    // The centred failure text (named "erreurTexte").
    static QWidget* erreur(const QString& text);
};
