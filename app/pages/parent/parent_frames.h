#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

// The frames both parent pages show in place of their content (a child centred in the free
// room, the loading ring, the failure text) and the swap of one frame for the next.
class ParentFrames {
public:
    // Puts `frame` in `host` in place of `current`, which is deleted later (the caller may be
    // one of its own slots).
    static void replace(QVBoxLayout* host, QPointer<QWidget>& current, QWidget* frame);
    // A wrapping text takes the whole width (and centres its lines); anything else keeps its size.
    static QWidget* centered(QWidget* child);
    // The centred ring, named "loadingView".
    static QWidget* loading();
    // The centred failure text (named "erreurTexte").
    static QWidget* erreur(const QString& text);
};
