#pragma once

#include "models/eleve_item.h"
#include "widgets/filter_option.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QPushButton;

// Gives a room to a student whose enrolment has none: answers the chosen room's uuid, or
// nothing when cancelled. "Affecter" waits for a room to be picked.
class AffectationSalleDialog : public QDialog {
    Q_OBJECT

public:
    AffectationSalleDialog(const EleveItem& eleve, FilterOptions salles, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, const EleveItem& eleve, FilterOptions salles);

    QComboBox* salleField() const { return m_salle; }
    QPushButton* affecterButton() const { return m_affecter; }
    std::optional<QString> choix() const { return m_choix; }

private:
    FilterOptions m_salles;
    std::optional<QString> m_choix;
    QComboBox* m_salle;
    QPushButton* m_affecter;
};
