#pragma once

#include "database/sql_row.h"
#include "pages/new_school/db_item.h"
#include "platform/ui/material_icon.h"
#include "pages/new_school/date_field.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class NouvelleEcoleActionBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ResponsiveScaffold;
class TextFormField;

// Registers a new school in the local store in three steps (identity, sections, rooms); the
// next synchronisation cycle sends it.
class NouvelleEcolePage : public QWidget {
    Q_OBJECT

public:
    explicit NouvelleEcolePage(QWidget* parent = nullptr);
    ~NouvelleEcolePage() override;

    // Chooses the creation date; the default opens the calendar dialog. Tests answer themselves.
    using DateChooser = std::function<std::optional<QDateTime>(QWidget* parent, QDate first, QDate last, QDate initial)>;
    static void setDateChooser(DateChooser chooser);

    QCoro::Task<void> _chargerSections();
    QCoro::Task<void> _chargerProvinces();
    QCoro::Task<void> _onProvinceChanged(std::optional<qint64> provinceId);
    QCoro::Task<void> _onTerritoireChanged(std::optional<qint64> territoireId);
    void _onSecteurChanged(std::optional<qint64> secteurId);
    QCoro::Task<void> _choisirDansGalerie();
    void _prendrePhoto();
    void _supprimerPhoto();
    void _choisirDateCreation();
    void _toggleSection(const QString& sectionUuid, bool coche);
    bool _peutSuivre() const;
    QCoro::Task<void> _suivant();
    void _precedent();
    QCoro::Task<void> _syncSallesState();
    void _ajouterSalle(const QString& classKey);
    void _supprimerSalle(const QString& classKey, int position);
    QCoro::Task<void> _soumettre();

    int etape() const { return m_etape; }
    bool isEnregistrement() const { return m_enregistrement; }
    bool isChargementSections() const { return m_chargementSections; }
    TextFormField* nomField() const { return m_nom; }
    TextFormField* sigleField() const { return m_sigle; }
    TextFormField* adresseField() const { return m_adresse; }
    TextFormField* deviseField() const { return m_devise; }
    TextFormField* telephoneField() const { return m_telephone; }
    QComboBox* provinceBox() const { return m_provinceBox; }
    QComboBox* territoireBox() const { return m_territoireBox; }
    QComboBox* secteurBox() const { return m_secteurBox; }
    NouvelleEcoleDateField* dateButton() const { return m_dateButton; }
    NouvelleEcoleActionBar* actionBar() const { return m_actionBar; }
    QWidget* currentStepView() const { return m_stepView; }
    const QList<NouvelleEcoleDbItem>& sections() const { return m_sections; }
    const QStringList& sectionsSelectionnees() const { return m_sectionsSelectionnees; }
    const QMap<QString, QStringList>& sallesParClasse() const { return m_sallesParClasse; }
    QLineEdit* salleInput(const QString& classKey) const { return m_sallesCtrls.value(classKey); }
    const QList<std::pair<QString, QList<NouvelleEcoleDbItem>>>& classesParSection() const { return m_classesParSection; }
    std::optional<qint64> provinceId() const { return m_provinceId; }
    std::optional<qint64> territoireId() const { return m_territoireId; }
    std::optional<qint64> secteurId() const { return m_secteurId; }
    std::optional<QDateTime> dateCreation() const { return m_dateCreation; }
    std::optional<QByteArray> photo() const { return m_photo; }

    static QString classKey(const QString& sectionUuid, const QString& classeUuid);
    static std::optional<QString> _requis(const QString& value);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildInfosView();
    QWidget* buildSectionsView();
    QWidget* buildSallesView();
    QWidget* buildClasseCard(const QString& key, const NouvelleEcoleDbItem& classe);
    QWidget* buildSurface(MaterialIcon::Kind icon, const QString& title, const QString& subtitle, QWidget* content);
    void setRooms(QWidget* view);
    void redraw();
    void refreshInfos();
    void refreshPhoto();
    void placePhotoControls();
    void fillCombo(QComboBox* box, const SqlRows& rows, std::optional<qint64> selected);
    void releaseRoomInputs();
    bool isWide() const;
    bool validateInfos();

    int m_etape = 0;
    TextFormField* m_nom;
    TextFormField* m_sigle;
    TextFormField* m_adresse;
    TextFormField* m_devise;
    TextFormField* m_telephone;
    std::optional<QDateTime> m_dateCreation;
    std::optional<QByteArray> m_photo;
    QList<NouvelleEcoleDbItem> m_sections;
    bool m_chargementSections = false;
    QStringList m_sectionsSelectionnees;
    QHash<QString, QString> m_nomsSections;
    SqlRows m_provinces;
    SqlRows m_territoires;
    SqlRows m_secteurs;
    std::optional<qint64> m_provinceId;
    std::optional<qint64> m_territoireId;
    std::optional<qint64> m_secteurId;
    QMap<QString, QStringList> m_sallesParClasse;
    QMap<QString, QLineEdit*> m_sallesCtrls;
    QList<std::pair<QString, QList<NouvelleEcoleDbItem>>> m_classesParSection;
    bool m_enregistrement = false;
    bool m_started = false;

    ResponsiveScaffold* m_scaffold;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_infosView;
    QComboBox* m_provinceBox;
    QComboBox* m_territoireBox;
    QComboBox* m_secteurBox;
    NouvelleEcoleDateField* m_dateButton;
    QLabel* m_photoPreview;
    QLabel* m_addPhotoIcon;
    QPushButton* m_removePhoto;
    QWidget* m_holder;  // keeps the persistent inputs while no view shows them
    QWidget* m_stepView = nullptr;
    int m_drawnEtape = -1;
    QStringList m_tilesDrawnTicked;
    QWidget* m_frame = nullptr;
    NouvelleEcoleActionBar* m_actionBar = nullptr;
    bool m_wideShown = false;
};
