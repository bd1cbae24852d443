#pragma once

#include "models/ecole_avec_role.h"
#include "pages/school/filter_state.h"
#include "pages/school/onglet_config.h"

#include <QList>
#include <QWidget>

#include <functional>

class BusyButton;
class QToolButton;

// The school page's side panel in its wide layout: the school's identity, the four filters with
// the add-room button, one entry per tab when there are several, and the synchronisation button.
class DesktopSelectionPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 320;

    struct Config {
        EcoleAvecRole ecole;
        FilterState filtres;
        QList<OngletConfig> onglets;
        int ongletCourant = 0;
        bool synchronisationEnCours = false;
        std::function<void()> onSynchroniser;
        std::function<void(int)> onOngletChoisi;  // absent with one tab
    };

    explicit DesktopSelectionPanel(Config config, QWidget* parent = nullptr);

    // Upper-cased first two characters of the trimmed acronym, else of the name as stored.
    static QString shortMark(const EcoleAvecRole& ecole);

    BusyButton* syncButton() const { return m_sync; }
    QToolButton* addRoomButton() const { return m_addRoom; }
    QList<QToolButton*> tabEntries() const { return m_entries; }

private:
    QWidget* buildHeader();
    QWidget* buildFilters();
    QWidget* buildTabEntry(int index);

    Config m_config;
    BusyButton* m_sync = nullptr;
    QToolButton* m_addRoom = nullptr;
    QList<QToolButton*> m_entries;
};
