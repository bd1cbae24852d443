/*
 * Keeps the state of a three-step wizard in one widget and hands it to the views of its steps. The
 * typed identity, place, date and photo live in m_infos, and the inline accessors read them from
 * there. The offered and ticked sections, their classes and the typed rooms are held here, so they
 * do not depend on the step view on screen. Loading, moving on and submitting are coroutines, so
 * other events can run before they finish.
 */
#pragma once

#include "pages/new_school/db_item.h"
#include "pages/new_school/infos_step.h"
#include "pages/new_school/localisation_fields.h"
#include "pages/new_school/photo_field.h"
#include "platform/ui/date_field.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class NouvelleEcoleActionBar;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class ResponsiveScaffold;

// Registers a new school in the local store in three steps (identity, sections, rooms); the
// next synchronisation cycle sends it.
class NouvelleEcolePage : public QWidget {
    Q_OBJECT

public:
    explicit NouvelleEcolePage(QWidget* parent = nullptr);
    ~NouvelleEcolePage() override;

    // Chooses the creation date; the default opens the calendar dialog. Tests answer themselves.
    using DateChooser = NouvelleEcoleInfosStep::DateChooser;
    // Static, so the chooser is set without a page instance and is not tied to one page.
    static void setDateChooser(DateChooser chooser);

    // A QCoro task runs at once up to its first suspension; co_await it where the next step needs
    // the sections to be loaded.
    QCoro::Task<void> _chargerSections();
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
    TextFormField* nomField() const { return m_infos->nomField(); }
    TextFormField* sigleField() const { return m_infos->sigleField(); }
    TextFormField* adresseField() const { return m_infos->adresseField(); }
    TextFormField* deviseField() const { return m_infos->deviseField(); }
    TextFormField* telephoneField() const { return m_infos->telephoneField(); }
    // Goes through two objects, m_infos and its localisation(), without a null check, so both must
    // exist before this is called.
    QComboBox* provinceBox() const { return m_infos->localisation()->provinceBox(); }
    QComboBox* territoireBox() const { return m_infos->localisation()->territoireBox(); }
    QComboBox* secteurBox() const { return m_infos->localisation()->secteurBox(); }
    DateField* dateButton() const { return m_infos->dateButton(); }
    NouvelleEcoleActionBar* actionBar() const { return m_actionBar; }
    QWidget* currentStepView() const { return m_stepView; }
    // A reference to the live list, not a snapshot: copy it before a co_await if later changes
    // must not show.
    const QList<NouvelleEcoleDbItem>& sections() const { return m_sections; }
    const QStringList& sectionsSelectionnees() const { return m_sectionsSelectionnees; }
    const QMap<QString, QStringList>& sallesParClasse() const { return m_sallesParClasse; }
    // Null for a key without an input, because QMap::value() returns a default-constructed
    // pointer.
    QLineEdit* salleInput(const QString& classKey) const { return m_sallesCtrls.value(classKey); }
    const QList<std::pair<QString, QList<NouvelleEcoleDbItem>>>& classesParSection() const { return m_classesParSection; }
    // An empty optional means no id at all, which stays distinct from an id of 0.
    std::optional<qint64> provinceId() const { return m_infos->localisation()->provinceId(); }
    std::optional<qint64> territoireId() const { return m_infos->localisation()->territoireId(); }
    std::optional<qint64> secteurId() const { return m_infos->localisation()->secteurId(); }
    std::optional<QDateTime> dateCreation() const { return m_infos->dateCreation(); }
    std::optional<QByteArray> photo() const { return m_infos->photoField()->photo(); }

    static QString classKey(const QString& sectionUuid, const QString& classeUuid);
    static std::optional<QString> _requis(const QString& value);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What leaving or closing the window would drop: named by the school's typed name; none
    // while the wizard is as it opened.
    std::optional<QString> saisieEnCours() const;
    QWidget* buildSectionsView();
    QWidget* buildSallesView();
    QWidget* buildFrame();
    NouvelleEcoleActionBar* buildActionBar();
    void redraw();
    void showNamesInPanel();
    void releaseRoomInputs();
    bool isWide() const;

    int m_etape = 0;
    QList<NouvelleEcoleDbItem> m_sections;
    bool m_chargementSections = false;
    // Uuids of the ticked sections; the names to show for them are looked up in m_nomsSections.
    QStringList m_sectionsSelectionnees;
    // Section uuid to name. The rooms step shows the uuid itself when an entry is absent.
    QHash<QString, QString> m_nomsSections;
    // Keyed by section and class together, so a class offered in two sections has two separate
    // room lists.
    QMap<QString, QStringList> m_sallesParClasse;
    // Same keys as m_sallesParClasse. The map holds plain pointers, so erasing an entry does not
    // delete its input.
    QMap<QString, QLineEdit*> m_sallesCtrls;
    // A list of pairs rather than a map, so the sections keep the order in which the rooms step
    // draws them.
    QList<std::pair<QString, QList<NouvelleEcoleDbItem>>> m_classesParSection;
    bool m_enregistrement = false;
    bool m_started = false;

    ResponsiveScaffold* m_scaffold;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_holder;  // keeps the persistent inputs while no view shows them
    NouvelleEcoleInfosStep* m_infos;
    QWidget* m_stepView = nullptr;
    // -1 is no step number, so it differs from the initial m_etape of 0 until a step has been
    // drawn.
    int m_drawnEtape = -1;
    // Kept apart from m_sectionsSelectionnees because a tile needs both its former and its present
    // tick to know whether to animate.
    QStringList m_tilesDrawnTicked;
    QWidget* m_frame = nullptr;
    NouvelleEcoleActionBar* m_actionBar = nullptr;
    bool m_wideShown = false;
};
