#pragma once

#include "models/cours_item.h"
#include "sqlite/sql_row.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class LazyCardGrid;
class QVBoxLayout;
class TabHeader;

// The courses tab: its header with the search, then the courses of the page's filters as cards.
class TabCours : public QWidget {
    Q_OBJECT

public:
    struct Config {
        bool chargement = false;
        std::optional<QString> echec;  // the list's load failed, with this reason
        SqlRows cours;
        std::optional<QString> salleUuid;
        std::optional<QString> classeUuid;
        std::optional<QString> anneeUuid;
        QString ecoleUuid;
        std::function<void(const CoursItem&)> onOuvrirCours;
    };

    explicit TabCours(Config config, QWidget* parent = nullptr);

    void setConfig(Config config);

    // Name, teacher, coefficient and weekly hours, lower-cased, joined by blanks.
    static QString searchText(const SqlRow& cours);
    static int columnsFor(int width);

    TabHeader* header() const { return m_header; }
    QWidget* body() const { return m_body; }
    LazyCardGrid* grid() const;
    // Gives the keyboard to the card of that course, now or once the courses being read are shown.
    void focusCours(const CoursItem& cours);

private:
    void redrawBody();
    void setBody(QWidget* body);

    Config m_config;
    TabHeader* m_header;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
    std::optional<CoursItem> m_focusVoulu;
};
