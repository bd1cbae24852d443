#pragma once

#include "models/cours_item.h"
#include "models/eleve_item.h"
#include "models/evaluation_item.h"
#include "pages/course/date_field_button.h"
#include "pages/course/grille_cotes.h"
#include "pages/course/periode.h"
#include "pages/course/type_eval.h"
#include "platform/ui/loaded_form.h"
#include "store/app_database.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class PeriodeSelector;
class QStackedLayout;
class TextFormField;

// Creates or changes an evaluation of the course and records the students' marks. Unlike
// the lesson form it reads and writes the store itself, then hands the saved evaluation to
// its save action.
class NouvelleEvaluationPage : public QWidget {
    Q_OBJECT

public:
    struct Config {
        std::optional<EvaluationItem> evaluation;
        std::optional<QString> ecoleUuid;
        std::optional<QString> classeUuid;
        std::optional<QString> anneeUuid;
        std::optional<QString> salleUuid;
        CoursItem cours;
        std::optional<QString> periodeUuid;
        std::optional<QString> periodeNom;
        Periodes periodes;
        bool integre = true;
        std::function<void()> onAnnuler;
        std::function<void(const EvaluationItem&)> onEnregistre;
    };

    static constexpr int contextMinWidth = 620;
    static constexpr int fieldsMinWidth = 720;
    static constexpr int maximumWidth = 160;

    explicit NouvelleEvaluationPage(Config config, QWidget* parent = nullptr);

    QCoro::Task<void> _initialiser();
    // A stored evaluation read again (after a cycle stored rows): each field the user left
    // alone, a pupil's mark among them, shows the store's value; typed fields keep their text.
    QCoro::Task<void> suivreLeStore();
    QCoro::Task<void> _ajouterTypeEvaluation();
    QCoro::Task<void> _enregistrer();
    std::optional<QString> _periodeNom(const std::optional<QString>& periodeUuid) const;
    QString _dateDisplay() const;
    QString _dateForStorage() const;

    // A student's mark field text: the mark under the uuid, else under the full name, else
    // under the full name in the evaluation's own marks; blank for none.
    static QString texteCote(const EleveItem& eleve, const Cotes& stockees, const Cotes& propres);
    // The key of a student's mark: the uuid, else the full name.
    static QString cleCote(const EleveItem& eleve);

    bool isChargement() const { return m_chargement; }
    bool isEnregistrement() const { return m_enregistrement; }
    std::optional<QString> echecChargement() const { return m_echecChargement; }
    const QList<TypeEval>& types() const { return m_types; }
    std::optional<QString> typeUuid() const { return m_typeUuid; }
    std::optional<QString> typeNom() const { return m_typeNom; }
    std::optional<QString> periodeUuid() const { return m_periodeUuid; }
    std::optional<QDate> date() const { return m_date; }
    const QList<EleveItem>& eleves() const { return m_eleves; }
    TextFormField* matiereField() const { return m_matiere; }
    TextFormField* maximumField() const { return m_maximum; }
    QComboBox* typeBox() const { return m_typeBox; }
    QLabel* typeError() const { return m_typeError; }
    DateFieldButton* dateField() const { return m_dateField; }
    GrilleCotes* grille() const { return m_grille; }
    QPushButton* headerSaveButton() const { return m_headerSave; }
    QPushButton* saveButton() const { return m_save; }
    QWidget* contextRow() const { return m_contextRow; }

private:
    QWidget* buildHeader();
    QWidget* buildForm(const QStringList& textesCotes);
    QWidget* buildContextRow();
    QWidget* buildFieldsRow();
    QWidget* buildTypeField();
    void fillTypes();
    // The type of that uuid, or the first when none has it; shown in the drop-down.
    void choisirType(const QString& uuid);
    // The type a stored evaluation shows: the one of its type's name, else the first.
    std::optional<QString> typePour(const QString& typeNom) const;
    // What the loaded form shows, field by field, for a save to tell what the user changed.
    void retenirChargement();
    void refreshButtons();
    bool validateAll();
    // The changes of a stored evaluation against what the form was loaded with.
    AppDatabase::EvaluationModifiee modification(const QString& uuid, const std::optional<QString>& date) const;
    void showLoadFailure(const QString& text);

    Config m_config;
    QList<TypeEval> m_types;
    std::optional<QString> m_typeUuid;
    std::optional<QString> m_typeNom;
    std::optional<QDate> m_date;
    std::optional<QString> m_periodeUuid;
    QList<EleveItem> m_eleves;
    // What the form showed once loaded, or the store's since then: a save of a stored
    // evaluation writes only what differs. The marks come last, one per listed pupil.
    enum Champ { champMatiere, champMaximum, champDate, champPeriode, champType, champCotes };
    LoadedForm m_charge;
    bool m_chargement = true;
    bool m_enregistrement = false;
    bool m_ajoutType = false;
    std::optional<QString> m_echecChargement;

    TextFormField* m_matiere;
    TextFormField* m_maximum;
    QStackedLayout* m_body = nullptr;
    QPushButton* m_headerSave = nullptr;
    QPointer<QComboBox> m_typeBox;
    QPointer<PeriodeSelector> m_periodeSelector;
    QPointer<QLabel> m_typeError;
    QPointer<DateFieldButton> m_dateField;
    QPointer<GrilleCotes> m_grille;
    QPointer<QPushButton> m_save;
    QPointer<QWidget> m_contextRow;
};
