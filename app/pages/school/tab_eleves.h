#pragma once

#include "mocks/eleve_item.h"
#include "pages/school/liste_eleves.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class LazyCardGrid;
class QPushButton;
class QVBoxLayout;
class TabHeader;

// The students tab: its header with the search and, for managers, "Importer" and "Ajouter", then
// the students of the page's filters as cards. The search filters the loaded list only, without
// regard to accents or case.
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

    explicit TabEleves(Config config, QWidget* parent = nullptr);

    // A redraw of the page: new arguments, the search text kept.
    void setConfig(Config config);

    TabHeader* header() const { return m_header; }
    QPushButton* ajouterButton() const { return m_ajouter; }
    QPushButton* importerButton() const { return m_importer; }
    QWidget* body() const { return m_body; }
    LazyCardGrid* grid() const;
    // The positions in the list of the students the search keeps, in order.
    const QList<qsizetype>& shown() const { return m_shown; }

private:
    void redrawBody();
    void setBody(QWidget* body);

    Config m_config;
    TabHeader* m_header;
    QPushButton* m_ajouter = nullptr;
    QPushButton* m_importer = nullptr;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
    QList<qsizetype> m_shown;
};
