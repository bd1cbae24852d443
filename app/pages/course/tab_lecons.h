#pragma once

#include "models/cours_item.h"
#include "models/lecon_item.h"
#include "pages/course/chargement_section.h"
#include "pages/course/lecon_detail_page.h"
#include "pages/course/periode.h"
#include "sqlite/sql_row.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class FloatingActionArea;
class QStackedLayout;

// The lessons of the course for the chosen period (or all), with the lesson view in place of
// the list after a double click on a row.
class TabLecons : public QWidget {
    Q_OBJECT

public:
    struct Config {
        CoursItem cours;
        std::optional<QString> periodeUuid;
        PeriodeNom periodeNom;
        std::function<void()> onAjouter;
        std::function<void(LeconItem)> onModifier;
    };

    explicit TabLecons(Config config, QWidget* parent = nullptr);

    // A new configuration from the course file: another period, course or room closes the
    // lesson view and reloads the list.
    void setConfig(Config config);

    QCoro::Task<void> _rechargerLecons();
    void _ajouterLecon();
    void _modifierLecon(int position);
    void _ouvrirDetailLecon(const LeconItem& lecon);
    void _fermerDetailLecon();
    std::optional<QString> _periodeNom(const std::optional<QString>& periodeUuid) const;

    // One lesson of a dorvel_lecon row, numbered from 1 in the loaded list.
    static LeconItem leconFromRow(const SqlRow& row, int numero);

    const QList<LeconItem>& lecons() const { return m_lecons; }
    bool isChargement() const { return m_chargementListe.isChargement(); }
    bool isEchec() const { return m_chargementListe.isEchec(); }
    const std::optional<LeconItem>& leconAffichee() const { return m_leconAffichee; }
    LeconDetailPage* detailPage() const { return m_detail; }
    QWidget* addButton() const;
    QList<QWidget*> rows() const;

private:
    void redraw();
    QWidget* buildRow(const LeconItem& lecon, int position);

    Config m_config;
    QList<LeconItem> m_lecons;
    std::optional<LeconItem> m_leconAffichee;
    QStackedLayout* m_stack;
    FloatingActionArea* m_listArea;
    ChargementSection m_chargementListe;
    QPointer<LeconDetailPage> m_detail;
};
