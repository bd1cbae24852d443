#pragma once

#include "models/cours_item.h"
#include "pages/course/course_dialog_frame.h"
#include "platform/ui/loaded_form.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class InfoTile;

// The course's settings for the room of the course file: teacher, weekly and total hours,
// code. The teacher and the hours change through two small dialogs.
class TabInfoCours : public QWidget {
    Q_OBJECT

public:
    TabInfoCours(CoursItem cours, std::function<void()> onCoursModifie, QWidget* parent = nullptr);

    // A later record leaves the values shown as they are.
    void setCours(const CoursItem& cours) { m_cours = cours; }
    // The settings as the store holds them now: each value shows them unless a change made
    // here could not be stored; an open dialog's untouched field follows as well.
    void suivre(const CoursItem& stocke);

    QCoro::Task<void> _modifierEnseignant();
    QCoro::Task<void> _modifierHeures();

    const QString& enseignant() const { return m_enseignant; }
    int heuresParSemaine() const { return m_heuresParSemaine; }
    std::optional<int> heuresTotal() const { return m_heuresTotal; }
    bool isEnregistrement() const { return m_enregistrement; }
    QList<InfoTile*> tiles() const;

private:
    // Writes one change with the edit buttons held (none without the course's link to its
    // class); a failure is said, a success told to the opener.
    // Once written, the values shown are what the store holds.
    QCoro::Task<void> _ecrire(std::function<QCoro::Task<void>(CoursItem)> ecriture, QList<int> champs);
    void refresh();
    // While the dialog just opened is open, the store's settings reach its fields this way.
    CourseDialogFrame::Ouvert dialogueSuivi(std::function<void(LoadedForm&, const CoursItem&)> suivre);

    CoursItem m_cours;
    std::function<void()> m_onCoursModifie;
    QString m_enseignant;
    int m_heuresParSemaine;
    std::optional<int> m_heuresTotal;
    bool m_enregistrement = false;
    // The three values as they were read or last stored, as texts.
    enum Champ { champEnseignant, champSemaine, champTotal };
    LoadedForm m_charge;
    // How the open dialog's fields follow the store; none while no dialog is open.
    std::function<void(const CoursItem&)> m_suivreDialogue;
    InfoTile* m_enseignantTile;
    InfoTile* m_semaineTile;
    InfoTile* m_totalTile;
    InfoTile* m_codeTile;
};
