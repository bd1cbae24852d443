#pragma once

#include "models/evaluation_item.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class PlainLabel;
class TabList;

// The child's results: the total of his marks with its percentage, then one line per mark.
class TabResultats : public QWidget {
    Q_OBJECT

public:
    // An evaluation that holds an entry for the child, with the child's mark (none: not given).
    struct Paire {
        std::optional<double> cote;
        EvaluationItem eval;
    };

    TabResultats(QList<EvaluationItem> evaluations, QString nomComplet, QWidget* parent = nullptr);

    static QList<Paire> _paires(const QList<EvaluationItem>& evaluations, const QString& nomComplet);
    // Green from 0.6, orange from 0.5, red below.
    static QColor _couleurRatio(double ratio);

    const QList<Paire>& paires() const { return m_paires; }
    // None when no evaluation holds the child.
    PlainLabel* total() const { return m_total; }
    PlainLabel* pourcentage() const { return m_pourcentage; }
    TabList* list() const { return m_list; }

private:
    QWidget* _buildVide();
    QWidget* _buildTotal();

    QList<Paire> m_paires;
    PlainLabel* m_total = nullptr;
    PlainLabel* m_pourcentage = nullptr;
    TabList* m_list = nullptr;
};
