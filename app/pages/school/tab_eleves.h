#pragma once

#include "mocks/eleve_item.h"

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
// the students of the page's filters as cards. The search filters the loaded list only.
class TabEleves : public QWidget {
    Q_OBJECT

public:
    struct Config {
        bool estAdmin = false;
        bool chargement = false;
        std::optional<QString> echec;  // the list's load failed, with this reason  // the page's list is still pending
        QList<EleveItem> eleves;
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

    // Name, birth date, sex, room and registration number, lower-cased, joined by blanks.
    static QString searchText(const EleveItem& eleve);
    static QList<EleveItem> filtrer(const QList<EleveItem>& eleves, const QString& recherche);

    TabHeader* header() const { return m_header; }
    QPushButton* ajouterButton() const { return m_ajouter; }
    QPushButton* importerButton() const { return m_importer; }
    QWidget* body() const { return m_body; }
    LazyCardGrid* grid() const;
    const QList<EleveItem>& shown() const { return m_shown; }

private:
    void redrawBody();
    void setBody(QWidget* body);

    Config m_config;
    TabHeader* m_header;
    QPushButton* m_ajouter = nullptr;
    QPushButton* m_importer = nullptr;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
    QList<EleveItem> m_shown;
};
