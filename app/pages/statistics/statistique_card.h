#pragma once

#include "pages/statistics/resume_ecole.h"

#include <QFrame>

#include <functional>
#include <optional>

class BusyButton;
class PlainLabel;
class QToolButton;
class QVBoxLayout;
class StatistiquesDisponibles;
class ProgressRing;

// One school information sheet: identity, location, GPS, sending state, the six actions and
// the pager over its statistics rows. Kept across redraws so that the pager keeps its page.
class StatistiqueCard : public QFrame {
    Q_OBJECT

public:
    using Action = std::function<void()>;
    struct Actions {
        Action envoyer;
        Action saisirStatistiques;
        Action saisirPersonnel;
        Action modifier;
        Action supprimer;
    };

    static constexpr int hauteur = 750;

    explicit StatistiqueCard(QWidget* parent = nullptr);

    void setResume(const ResumeEcole& resume, bool envoiEnCours, bool envoiGlobalEnCours, Actions actions);
    // A sheet another user owns is only read here: no edit, no entry, no send (the server
    // would refuse them), no deletion. Photos stay.
    void setLectureSeule(bool lectureSeule);
    bool lectureSeule() const { return m_lectureSeuleActive; }
    // Whether the sheet belongs to someone other than the local user.
    static bool appartientAUnAutre(const SqlRow& fiche, const std::optional<QString>& utilisateurLocal);

    const ResumeEcole& resume() const { return m_resume; }
    static QList<QByteArray> _photos(const SqlRow& fiche);
    static QString etatEnvoi(const ResumeEcole& resume);
    static QString localisation(const SqlRow& fiche);
    static QString coordonnees(const SqlRow& fiche);
    static QString identifiants(const SqlRow& fiche);

    QToolButton* bouton(const QString& tooltip) const;
    QToolButton* photosBouton() const { return m_photos; }
    QToolButton* envoyerBouton() const { return m_envoyer; }
    StatistiquesDisponibles* disponibles() const { return m_disponibles; }
    PlainLabel* etat() const { return m_etat; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ouvrirPhotos();
    void elider();
    void placerNom(bool seul);

    ResumeEcole m_resume;
    Actions m_actions;
    QString m_nomComplet;
    QString m_chefComplet;
    PlainLabel* m_nom;
    class QHBoxLayout* m_entete;
    class QVBoxLayout* m_enteteColonne;
    QList<QToolButton*> m_boutons;
    bool m_nomSeul = false;
    QToolButton* m_photos;
    QToolButton* m_envoyer;
    QToolButton* m_supprimer;
    QToolButton* m_modifier;
    QToolButton* m_saisie;
    QToolButton* m_personnel;
    bool m_envoiPossible = true;
    bool m_lectureSeuleActive = false;
    PlainLabel* m_lectureSeule;
    ProgressRing* m_anneau;
    PlainLabel* m_type;
    PlainLabel* m_identifiants;
    PlainLabel* m_localisation;
    PlainLabel* m_adresse;
    PlainLabel* m_gps;
    PlainLabel* m_etat;
    class QLabel* m_etatIcone;
    StatistiquesDisponibles* m_disponibles;
    PlainLabel* m_chef;
};
