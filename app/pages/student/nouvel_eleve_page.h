#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BusyButton;
class DateField;
class NouvelEleveFieldGrid;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class TextFormField;

// Enrols one new student, typed in by hand, in the school year, class and room chosen on the
// school page. Nothing is written before "Enregistrer".
class NouvelElevePage : public QWidget {
    Q_OBJECT

public:
    NouvelElevePage(QString ecoleUuid, QString classeUuid, QString anneeUuid, std::optional<QString> salleUuid,
                    QString anneeLabel, QString sectionLabel, QString classeLabel, std::optional<QString> salleLabel,
                    bool integre, std::function<void()> onFermer, std::function<QCoro::Task<>()> onEleveAjoute,
                    QWidget* parent = nullptr);
    ~NouvelElevePage() override;

    // A choice of the province and territory lists.
    struct ChoixItem {
        qint64 id = 0;
        QString nom;
    };

    // Chooses a date between first and last, opening on initial; the default opens the
    // toolkit's calendar, with its own English labels. Tests answer themselves.
    using DateChooser =
        std::function<QCoro::Task<std::optional<QDate>>(QWidget* parent, QDate first, QDate last, QDate initial)>;
    static void setDateChooser(DateChooser chooser);

    QCoro::Task<> _chargerProvinces();
    QCoro::Task<> _chargerTerritoires(qint64 provinceId);
    QCoro::Task<> _onProvinceChanged(std::optional<qint64> provinceId);
    QCoro::Task<> _choisirDateNaissance();
    QCoro::Task<> _choisirDateInscription();
    QCoro::Task<> _choisirDepuisGalerie();
    QCoro::Task<> _enregistrer();
    static QString _formatDate(const std::optional<QDate>& date);
    static std::optional<QString> _optionalText(const TextFormField* field);

    // The twelve text fields, in the form's order.
    enum class Champ {
        nom, postnom, prenom, lieuNaissance, nomPere, nomMere, nomTuteur, adresse, telephone1, telephone2,
        emailTuteur, matriculeEpst
    };
    TextFormField* field(Champ champ) const { return m_fields.at(int(champ)); }
    QComboBox* sexeBox() const { return m_sexeBox; }
    QComboBox* provinceBox() const { return m_provinceBox; }
    QComboBox* territoireBox() const { return m_territoireBox; }
    DateField* dateNaissanceField() const { return m_dateNaissanceField; }
    DateField* dateInscriptionField() const { return m_dateInscriptionField; }
    QToolButton* backButton() const { return m_back; }
    QPushButton* annulerButton() const { return m_annuler; }
    BusyButton* enregistrerButton() const { return m_enregistrer; }
    // The red line above the buttons that says why a save failed; hidden otherwise.
    QLabel* saveErrorLabel() const { return m_saveError; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QPushButton* galerieButton() const { return m_galerie; }
    QLabel* photoBox() const { return m_photoBox; }
    QList<NouvelEleveFieldGrid*> grids() const { return m_grids; }

    const QString& sexe() const { return m_sexe; }
    const std::optional<QDate>& dateNaissance() const { return m_dateNaissance; }
    const std::optional<QDate>& dateInscription() const { return m_dateInscription; }
    const std::optional<QByteArray>& photo() const { return m_photo; }
    bool isSaving() const { return m_saving; }
    const QList<ChoixItem>& provinces() const { return m_provinces; }
    const QList<ChoixItem>& territoires() const { return m_territoires; }
    std::optional<qint64> provinceId() const { return m_provinceId; }
    std::optional<qint64> territoireId() const { return m_territoireId; }

private:
    // What a filter change or leaving would drop: named by the names typed; none while the
    // form is as it opened.
    std::optional<QString> saisieEnCours() const;
    QWidget* buildPhotoSection();
    QWidget* buildIdentite();
    QWidget* buildFiliation();
    QWidget* buildCoordonnees();
    QWidget* buildScolarite();
    QWidget* buildActions();
    NouvelEleveFieldGrid* grid(QList<QWidget*> fields);
    TextFormField* makeField(Champ champ, const QString& label, bool required);
    void showFirstFieldInError();
    void refreshDates();
    void refreshPhoto();
    void refreshSaving();
    void fillProvinces();
    void fillTerritoires();
    bool validate();

    const QString m_ecoleUuid;
    const QString m_classeUuid;
    const QString m_anneeUuid;
    const std::optional<QString> m_salleUuid;
    const std::function<void()> m_onFermer;
    const std::function<QCoro::Task<>()> m_onEleveAjoute;

    QList<TextFormField*> m_fields;
    std::optional<QDate> m_dateNaissance;
    std::optional<QDate> m_dateInscription;
    QString m_sexe = QStringLiteral("M");
    std::optional<QByteArray> m_photo;
    bool m_saving = false;
    QList<ChoixItem> m_provinces;
    QList<ChoixItem> m_territoires;
    std::optional<qint64> m_provinceId;
    std::optional<qint64> m_territoireId;
    bool m_filling = false;  // the lists are being refilled: their signals are not choices

    QToolButton* m_back;
    QComboBox* m_sexeBox;
    QComboBox* m_provinceBox;
    QComboBox* m_territoireBox;
    DateField* m_dateNaissanceField;
    DateField* m_dateInscriptionField;
    QLabel* m_photoBox;
    QPushButton* m_galerie;
    QPushButton* m_annuler;
    BusyButton* m_enregistrer;
    QLabel* m_saveError;
    QScrollArea* m_scroll;
    QList<NouvelEleveFieldGrid*> m_grids;
};
