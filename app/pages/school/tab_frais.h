#pragma once

#include "sqlite/sql_row.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class LazyCardGrid;
class QPushButton;
class QVBoxLayout;

// The fees tab: "Liste des frais" with, for managers, "Ajouter", then the school's fees with the
// cost that applies at the page's filters.
class TabFrais : public QWidget {
    Q_OBJECT

public:
    struct Config {
        bool chargement = false;
        std::optional<QString> echec;  // the list's load failed, with this reason
        SqlRows frais;
        bool estGestionnaire = false;
        std::function<void()> onAjouter;
        std::function<void(const SqlRow&)> onModifier;
    };

    explicit TabFrais(Config config, QWidget* parent = nullptr);

    void setConfig(Config config);
    static int columnsFor(int width);

    QPushButton* ajouterButton() const { return m_ajouter; }
    QWidget* body() const { return m_body; }
    LazyCardGrid* grid() const;

private:
    void redrawBody();

    Config m_config;
    QPushButton* m_ajouter = nullptr;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
};
