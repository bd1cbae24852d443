#pragma once

#include <QFrame>
#include <QStringList>

class QLineEdit;

// A class of the new school with its rooms: a chip for each room (tapped, it goes), then the
// input for the next room and the button that adds it.
class NouvelleEcoleClasseCard : public QFrame {
    Q_OBJECT

public:
    // The input belongs to the wizard, which takes it back before the card goes.
    NouvelleEcoleClasseCard(const QString& nom, const QStringList& salles, QLineEdit* input, QWidget* parent = nullptr);

Q_SIGNALS:
    void addRequested();
    void removeRequested(int position);
};
