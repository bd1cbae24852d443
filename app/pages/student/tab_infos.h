#pragma once

#include "models/eleve_item.h"
#include "platform/ui/loaded_form.h"

#include <QByteArray>
#include <QList>
#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <optional>

class PhotoEditionZone;
class QPushButton;
class TextFormField;

// The record's information section: the identity and parent fields, read-only until edit mode,
// which adds the photo zone above them and "Enregistrer" below.
class TabInfos : public QScrollArea {
    Q_OBJECT

public:
    // The thirteen fields, in form order.
    enum Champ {
        nom,
        postnom,
        prenom,
        dateNaissance,
        lieuNaissance,
        adresse,
        matricule,
        nomPere,
        nomMere,
        nomTuteur,
        telephone1,
        telephone2,
        email,
        champCount
    };

    static const QString dateInconnue;

    TabInfos(EleveItem eleve, bool modeEdition, std::optional<QByteArray> nouvellePhoto, std::function<void()> onPhoto,
             std::function<void()> onSave, QWidget* parent = nullptr);

    void setModeEdition(bool modeEdition);
    void setNouvellePhoto(const std::optional<QByteArray>& nouvellePhoto);
    // The student as the store holds it now: each field shows its new value, but a field typed
    // over in edit mode keeps what was typed.
    void setEleve(const EleveItem& eleve, const std::optional<QByteArray>& nouvellePhoto);

    // A field's text differs from the one it had when edit mode began.
    bool modifie() const;
    // This field's text differs from the one it showed when edit mode began, or since then from
    // the store's value it took: a save writes only such fields.
    bool modifie(Champ champ) const;

    // Checks every field typed over in edit mode (every field outside it) and shows the
    // messages; true when all pass.
    bool validate();

    TextFormField* field(Champ champ) const { return m_fields.at(champ); }
    QString texte(Champ champ) const;
    // The trimmed text, none when blank.
    std::optional<QString> texteOptionnel(Champ champ) const;
    // The birth date to store, as dd/MM/yyyy; none when blank or unknown. Only valid after validate().
    std::optional<QString> dateNaissancePourEnregistrement() const;

    PhotoEditionZone* photoZone() const { return m_photoZone; }
    QPushButton* saveButton() const { return m_save; }

    // Blank, the unknown-date placeholder, or a real day typed d/m/yyyy.
    static std::optional<QString> erreurDateNaissance(const QString& typed);

private:
    // The texts the thirteen fields show for a student, in form order.
    static QStringList textesDe(const EleveItem& eleve);
    TextFormField* addField(QLayout* grid, QWidget* body, const QString& label, const QString& value, bool required,
                            std::optional<QIcon> icon, Qt::InputMethodHints hints);

    EleveItem m_eleve;
    PhotoEditionZone* m_photoZone;
    QList<TextFormField*> m_fields;
    // The texts the fields showed when edit mode began, or the store's since then.
    LoadedForm m_charge;
    bool m_modeEdition = false;
    QPushButton* m_save;
};
