#pragma once

#include "models/cours_item.h"
#include "models/evaluation_item.h"
#include "pages/course/chargement_section.h"
#include "sqlite/sql_row.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

struct ColorScheme;
class FloatingActionArea;

// The evaluations of the course in its school year, for the chosen period or all; the
// evaluation form opens from the add button and from each row's edit button.
class TabEvaluations : public QWidget {
    Q_OBJECT

public:
    struct Config {
        CoursItem cours;
        std::optional<QString> periodeUuid;
        std::function<void()> onAjouter;
        std::function<void(EvaluationItem)> onModifier;
    };

    explicit TabEvaluations(Config config, QWidget* parent = nullptr);

    // Another period or course reloads the list.
    void setConfig(Config config);

    QCoro::Task<void> _rechargerEvaluations();
    void _ajouterEvaluation();
    void _modifierEvaluation(int position);
    // The row's marker: the error colour for exactly "Examen", the tertiary one for
    // "Devoir", the primary one otherwise.
    static QColor _couleurType(const QString& typeNom, const ColorScheme& colors);
    static EvaluationItem evaluationFromRow(const SqlRow& row);
    // The date, "  |  /" and the maximum rounded (halves away from zero).
    static QString sousTitre(const EvaluationItem& evaluation);
    static QString titre(const EvaluationItem& evaluation);

    const QList<EvaluationItem>& evaluations() const { return m_evaluations; }
    bool isChargement() const { return m_chargementListe.isChargement(); }
    QWidget* addButton() const;
    QList<QWidget*> rows() const;

private:
    void redraw();
    QWidget* buildRow(const EvaluationItem& evaluation, int position);

    Config m_config;
    QList<EvaluationItem> m_evaluations;
    FloatingActionArea* m_listArea;
    ChargementSection m_chargementListe;
};
