/*
 * Declares a header that is filled once by its constructor, then changes through setSyncing and
 * through its own width.
 */
#pragma once

#include <QFrame>

#include <functional>

class BusyButton;
class QGridLayout;
class QPushButton;

// The top of the schools dashboard: title, counters and the three main actions.
class SchoolsHeader : public QFrame {
    Q_OBJECT

public:
    struct Counts {
        int total = 0;
        int approuvees = 0;
        int enAttente = 0;
    };
    struct Actions {
        std::function<void()> nouvelleEcole;
        std::function<void()> rejoindre;
        // Absent while a manual cycle runs.
        std::function<void()> synchroniser;
    };

    // Smallest width in pixels at which the actions stand beside the intro.
    static constexpr int sideBySideWidth = 760;

    SchoolsHeader(Counts counts, bool syncing, Actions actions, QWidget* parent = nullptr);

    // Replaces the stored callback on each call; an empty one keeps the button busy even when
    // syncing is false.
    void setSyncing(bool syncing, std::function<void()> synchroniser);
    BusyButton* syncButton() const { return m_sync; }
    bool actionsBeside() const { return m_beside; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildIntro(const Counts& counts);
    QWidget* buildActions();
    void placeActions(bool beside);

    Actions m_actions;
    QGridLayout* m_grid;
    QWidget* m_intro;
    QWidget* m_actionsBlock;
    BusyButton* m_sync = nullptr;
    // The arrangement now in the grid, compared on resize to skip needless rebuilding.
    bool m_beside = false;
};
