#pragma once

#include "models/eleve_item.h"
#include "store/app_database.h"

#include <QByteArray>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class DetailSectionButton;
class PlainLabel;
class ProfilHeader;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class TabFraisEleve;
class TabInfos;
class TabMessage;

// A student's record inside the school page: identity and parents, photo, fees and payments,
// messages, and the absence and conduct reports. The three sections live from the start, so
// their loads begin at once and each keeps its state while another one is shown.
class EleveDetailPage : public QWidget {
    Q_OBJECT

public:
    enum Section { informations = 0, paiements = 1, messages = 2 };

    // paiementsConnus: the user's role receives the school's payments (TabFraisEleve).
    EleveDetailPage(EleveItem eleve, bool integre, std::function<void()> onFermer,
                    std::function<QCoro::Task<>()> onModifie, bool paiementsConnus = true, QWidget* parent = nullptr);

    // The school page shows the panel again with a record: the fields take its values (a field
    // typed over in edit mode keeps its text), the conduct score only when the student or the
    // score differ.
    void setEleve(const EleveItem& eleve);
    // The payments and messages read again from the store (after a synchronisation).
    void relireSections();

    QCoro::Task<void> _choisirPhoto();
    QCoro::Task<void> _toggleEdition();
    QCoro::Task<void> _signalerAbsence();
    QCoro::Task<void> _signalerComportement();
    QCoro::Task<void> _actualiserConduiteApresRetrait(int points);

    const EleveItem& eleve() const { return m_eleve; }
    int conduiteScore() const { return m_conduiteScore; }
    bool modeEdition() const { return m_modeEdition; }
    // In edit mode with a field typed over or a new photo chosen.
    bool modificationsNonEnregistrees() const;
    int sectionActive() const { return m_sectionActive; }
    void setSectionActive(int section);
    const std::optional<QByteArray>& nouvellePhoto() const { return m_nouvellePhoto; }

    ProfilHeader* profilHeader() const { return m_profil; }
    TabInfos* tabInfos() const { return m_tabInfos; }
    TabFraisEleve* tabFrais() const { return m_tabFrais; }
    TabMessage* tabMessage() const { return m_tabMessage; }
    QStackedWidget* sections() const { return m_sections; }
    DetailSectionButton* sectionButton(int section) const;
    QToolButton* backButton() const { return m_back; }
    QToolButton* absenceButton() const { return m_absence; }
    QToolButton* comportementButton() const { return m_comportement; }
    QToolButton* editionButton() const { return m_edition; }
    QString headerName() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Signalement { absence, comportement };

    QWidget* buildHeaderBar();
    QWidget* buildSectionButtons();
    void fitSectionButtons();
    QCoro::Task<void> _signaler(Signalement genre);
    QCoro::Task<void> _fermerApresAccord();
    // What the form holds that differs from what it was filled with.
    AppDatabase::ModificationEleve modificationSaisie(const QString& uuid) const;
    void redraw();

    EleveItem m_eleve;
    bool m_integre;
    std::function<void()> m_onFermer;
    std::function<QCoro::Task<>()> m_onModifie;
    bool m_modeEdition = false;
    int m_sectionActive = informations;
    int m_conduiteScore = 100;
    std::optional<QByteArray> m_nouvellePhoto;
    bool m_enregistrement = false;

    QToolButton* m_back = nullptr;
    QToolButton* m_absence = nullptr;
    QToolButton* m_comportement = nullptr;
    QToolButton* m_edition = nullptr;
    PlainLabel* m_nom = nullptr;
    ProfilHeader* m_profil = nullptr;
    QList<DetailSectionButton*> m_sectionButtons;
    QScrollArea* m_sectionScroll = nullptr;
    QStackedWidget* m_sections = nullptr;
    TabInfos* m_tabInfos = nullptr;
    TabFraisEleve* m_tabFrais = nullptr;
    TabMessage* m_tabMessage = nullptr;
};
