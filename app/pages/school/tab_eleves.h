#pragma once

#include "models/eleve_item.h"
#include "pages/school/liste_eleves.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LazyCardGrid;
class QPushButton;
class QVBoxLayout;
class TabHeader;

// The students tab: its header with the search and, for managers, "Importer" and "Ajouter", then
// the students of the page's filters as cards. The search filters the loaded list only, without
// regard to accents or case. A long list is searched away from the event loop: the cards shown
// stay until the newest text's students are known, and a newer text drops an older scan.
class TabEleves : public QWidget {
    Q_OBJECT

public:
    struct Config {
        bool estAdmin = false;
        bool chargement = false;  // the page's list is still pending
        std::optional<QString> echec;  // the list's load failed, with this reason
        ListeEleves eleves;
        bool classeSelectionnee = false;
        std::function<void()> onAjouter;
        std::function<void()> onImporter;
        std::function<void(const EleveItem&)> onOuvrirEleve;
        std::function<void(const EleveItem&)> onAffecterSalle;
    };

    static constexpr int wideGridWidth = 720;
    // Up to this many students to look through, the search answers at once.
    static constexpr qsizetype rechercheImmediate = 20000;
    // ...and up to this many bytes of their search text: a few very long names are searched
    // apart as a long list is.
    static constexpr std::size_t rechercheImmediateOctets = 4 * 1024 * 1024;

    explicit TabEleves(Config config, QWidget* parent = nullptr);
    ~TabEleves() override;

    // A redraw of the page: new arguments, the search text kept.
    void setConfig(Config config);

    TabHeader* header() const { return m_header; }
    QPushButton* ajouterButton() const { return m_ajouter; }
    QPushButton* importerButton() const { return m_importer; }
    QWidget* body() const { return m_body; }
    LazyCardGrid* grid() const;
    // The positions in the list of the students the search keeps, in order.
    const QList<qsizetype>& shown() const { return m_shown; }
    // The keyboard goes to the card of that student, when the list shows it.
    void focusEleve(const QString& uuid);
    // A scan for the search text is still running; shown() is for an earlier text.
    bool rechercheEnCours() const { return m_arret != nullptr; }

Q_SIGNALS:
    void rechercheFaite();

private:
    // An earlier search of this list, kept so that a longer text looks only through its students.
    struct Resultat {
        std::string cle;
        QList<qsizetype> positions;
    };

    void redrawBody();
    void rechercher();
    void rechercherAPart(std::string cle, std::optional<QList<qsizetype>> parmi);
    void conclure(std::string cle, QList<qsizetype> kept);
    void arreterRecherche();
    void retenir(std::string cle, const QList<qsizetype>& positions);
    void montrer(QList<qsizetype> shown);
    void setBody(QWidget* body);

    Config m_config;
    TabHeader* m_header;
    QPushButton* m_ajouter = nullptr;
    QPushButton* m_importer = nullptr;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
    QList<qsizetype> m_shown;
    std::vector<Resultat> m_resultats;
    std::shared_ptr<std::atomic<bool>> m_arret;  // raised to drop the running scan
};
