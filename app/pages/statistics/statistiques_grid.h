#pragma once

#include "pages/statistics/resume_ecole.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class StatistiqueCard;

// The cards of the shown sheets, two per row from 650 logical pixels, one below. A sheet keeps
// its card, and so its pager's page, while the list around it changes.
class StatistiquesGrid : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void(const ResumeEcole&)>;
    struct Actions {
        Action envoyer;
        Action saisirStatistiques;
        Action saisirPersonnel;
        Action modifier;
        Action supprimer;
    };

    explicit StatistiquesGrid(Actions actions, QWidget* parent = nullptr);

    // utilisateurLocal: the sheets of other users are shown read-only.
    void setResumes(const QList<ResumeEcole>& resumes, const QSet<QString>& ecolesEnEnvoi, bool envoiGlobalEnCours,
                    const std::optional<QString>& utilisateurLocal = std::nullopt);

    QList<StatistiqueCard*> cartes() const;
    StatistiqueCard* carte(const QString& uuid) const { return m_cartes.value(uuid); }
    int colonnes() const { return m_colonnes; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placer(bool force);

    Actions m_actions;
    QGridLayout* m_grille;
    QStringList m_ordre;
    QHash<QString, StatistiqueCard*> m_cartes;
    int m_colonnes = 0;
};
