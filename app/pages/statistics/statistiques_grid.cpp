/*
 * Keeps one card per sheet, keyed by uuid, and lays the cards out in list order. setResumes
 * reuses, creates or retires cards, then has placer rebuild the grid if the order changed; a
 * resize goes through placer too. The hash finds a card but keeps no order, so m_ordre holds the
 * sequence and both must be replaced together.
 */
#include "pages/statistics/statistiques_grid.h"

#include "pages/statistics/statistique_card.h"

#include <QGridLayout>

StatistiquesGrid::StatistiquesGrid(Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_grille(new QGridLayout(this))
{
    setObjectName(QStringLiteral("statistiquesGrid"));
    m_grille->setContentsMargins(0, 0, 0, 0);
    m_grille->setSpacing(12);
    m_grille->setAlignment(Qt::AlignTop);
}

void StatistiquesGrid::setResumes(const QList<ResumeEcole>& resumes, const QSet<QString>& ecolesEnEnvoi,
                                  bool envoiGlobalEnCours, const std::optional<QString>& utilisateurLocal)
{
    QStringList ordre;
    QHash<QString, StatistiqueCard*> cartes;
    for (const ResumeEcole& resume : resumes) {
        const QString uuid = resume.uuid();
        // take removes the sheets still listed from m_cartes, so what remains after the loop is
        // the cards to retire.
        StatistiqueCard* carte = m_cartes.take(uuid);
        if (!carte)
            carte = new StatistiqueCard(this);
        StatistiqueCard::Actions actions;
        // The callbacks hold their own copy of the summary, since the loop variable only refers to
        // the caller's list. They are renewed on each call so that a reused card acts on current
        // data.
        actions.envoyer = [this, resume] { m_actions.envoyer(resume); };
        actions.saisirStatistiques = [this, resume] { m_actions.saisirStatistiques(resume); };
        actions.saisirPersonnel = [this, resume] { m_actions.saisirPersonnel(resume); };
        actions.modifier = [this, resume] { m_actions.modifier(resume); };
        actions.supprimer = [this, resume] { m_actions.supprimer(resume); };
        carte->setResume(resume, ecolesEnEnvoi.contains(uuid), envoiGlobalEnCours, std::move(actions));
        carte->setLectureSeule(StatistiqueCard::appartientAUnAutre(resume.fiche, utilisateurLocal));
        ordre.append(uuid);
        cartes.insert(uuid, carte);
    }
    for (StatistiqueCard* gone : std::as_const(m_cartes)) {
        m_grille->removeWidget(gone);
        // deleteLater waits for the event loop, so without hide the card could stay on screen
        // until then.
        gone->hide();
        gone->deleteLater();
    }
    m_cartes = cartes;
    const bool changed = ordre != m_ordre;
    m_ordre = ordre;
    placer(changed);
}

QList<StatistiqueCard*> StatistiquesGrid::cartes() const
{
    QList<StatistiqueCard*> list;
    for (const QString& uuid : m_ordre)
        list.append(m_cartes.value(uuid));
    return list;
}

void StatistiquesGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placer(false);
}

void StatistiquesGrid::placer(bool force)
{
    const int colonnes = width() >= 650 ? 2 : 1;
    // m_colonnes starts at 0, which neither layout equals, so the first call gets through even
    // unforced.
    if (!force && colonnes == m_colonnes)
        return;
    m_colonnes = colonnes;
    for (StatistiqueCard* carte : std::as_const(m_cartes))
        m_grille->removeWidget(carte);
    // In one column the second gets stretch 0, so the first takes the full width.
    for (int i = 0; i < 2; ++i)
        m_grille->setColumnStretch(i, i < colonnes ? 1 : 0);
    for (int i = 0; i < m_ordre.size(); ++i) {
        StatistiqueCard* carte = m_cartes.value(m_ordre[i]);
        // With two columns, i = 3 gives row 1, column 1.
        m_grille->addWidget(carte, i / colonnes, i % colonnes);
        carte->show();
    }
}
