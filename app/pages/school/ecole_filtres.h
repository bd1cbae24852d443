#pragma once

#include "pages/school/filter_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

// The school page's cascading filters: the years and the school's sections, then the classes
// of the chosen section, then the rooms of the chosen class. Choosing a level empties the
// levels under it; the page decides what follows.
class EcoleFiltres : public QObject {
    Q_OBJECT

public:
    explicit EcoleFiltres(QString ecoleUuid);

    bool chargement() const { return m_chargement; }
    const std::optional<QString>& anneeUuid() const { return m_anneeUuid; }
    const std::optional<QString>& sectionUuid() const { return m_sectionUuid; }
    const std::optional<QString>& classeUuid() const { return m_classeUuid; }
    const std::optional<QString>& salleUuid() const { return m_salleUuid; }
    const FilterOptions& annees() const { return m_annees; }
    const FilterOptions& sections() const { return m_sections; }
    const FilterOptions& classes() const { return m_classes; }
    const FilterOptions& salles() const { return m_salles; }
    // The options and choices as the filter views show them, with no handlers yet.
    FilterState state() const;

    // The years and the school's sections, every choice emptied. Throws what the store threw.
    QCoro::Task<void> chargerRacines();
    // The filters show empty after a failed first load.
    void abandonnerChargement() { m_chargement = false; }
    // Each answers whether its options are in place: not when the store failed.
    QCoro::Task<bool> chargerClasses(QString sectionUuid);
    QCoro::Task<bool> chargerSalles(QString classeUuid);
    void viderSalles();

    void choisirAnnee(std::optional<QString> uuid);
    void choisirSection(QString uuid);
    void choisirClasse(std::optional<QString> uuid);
    void choisirSalle(std::optional<QString> uuid);

    QString labelAnnee() const { return labelFor(m_annees, m_anneeUuid); }
    QString labelSection() const { return labelFor(m_sections, m_sectionUuid); }
    QString labelClasse() const { return labelFor(m_classes, m_classeUuid); }
    // None while no room is chosen.
    std::optional<QString> labelSalle() const;
    static QString labelFor(const FilterOptions& options, const std::optional<QString>& uuid);

private:
    QString m_ecoleUuid;
    FilterOptions m_annees;
    FilterOptions m_sections;
    FilterOptions m_classes;
    FilterOptions m_salles;
    std::optional<QString> m_anneeUuid;
    std::optional<QString> m_sectionUuid;
    std::optional<QString> m_classeUuid;
    std::optional<QString> m_salleUuid;
    bool m_chargement = true;
};
