#pragma once

#include "pages/new_school/step_scroll.h"

#include <QDate>
#include <QDateTime>

#include <functional>
#include <optional>

class DateField;
class NouvelleEcoleLocalisationFields;
class NouvelleEcolePhotoField;
class TextFormField;

// The wizard's first step: the school's identity and contact, its creation date, where it
// stands and its picture. It lives as long as the wizard, so that what was typed survives going
// back and forth between the steps.
class NouvelleEcoleInfosStep : public NouvelleEcoleStepScroll {
    Q_OBJECT

public:
    // Chooses the creation date; the default opens the calendar dialog.
    using DateChooser = std::function<std::optional<QDateTime>(QWidget* parent, QDate first, QDate last, QDate initial)>;
    static void setDateChooser(DateChooser chooser);

    explicit NouvelleEcoleInfosStep(QWidget* parent = nullptr);

    void _choisirDateCreation();
    // Shows every field with the current choices.
    void refresh();
    // Shows the error of every invalid field; true when none is.
    bool validate();
    // Scrolls to the first field in error and gives it the keyboard.
    void showFirstFieldInError();

    TextFormField* nomField() const { return m_nom; }
    TextFormField* sigleField() const { return m_sigle; }
    TextFormField* adresseField() const { return m_adresse; }
    TextFormField* deviseField() const { return m_devise; }
    TextFormField* telephoneField() const { return m_telephone; }
    DateField* dateButton() const { return m_dateButton; }
    NouvelleEcoleLocalisationFields* localisation() const { return m_localisation; }
    NouvelleEcolePhotoField* photoField() const { return m_photo; }
    std::optional<QDateTime> dateCreation() const { return m_dateCreation; }

    static std::optional<QString> _requis(const QString& value);

Q_SIGNALS:
    void changed();

private:
    QWidget* buildIdentite();

    TextFormField* m_nom;
    TextFormField* m_sigle;
    TextFormField* m_adresse;
    TextFormField* m_devise;
    TextFormField* m_telephone;
    DateField* m_dateButton;
    NouvelleEcoleLocalisationFields* m_localisation;
    NouvelleEcolePhotoField* m_photo;
    std::optional<QDateTime> m_dateCreation;
};
