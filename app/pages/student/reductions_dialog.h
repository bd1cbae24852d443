#pragma once

#include "sqlite/sql_row.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <functional>

class QVBoxLayout;
class QToolButton;

// "Réductions": the student's reductions on one fee, with their change and deletion, and the
// way to add one. Its rows are a copy, taken again after every change.
class ReductionsDialog : public QDialog {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> ajouter;
        std::function<void(const SqlRow& reduction)> modifier;
        std::function<void(const SqlRow& reduction)> supprimer;
    };

    ReductionsDialog(QString nomFrais, QString devise, SqlRows reductions, Actions actions, QWidget* parent = nullptr);

    void setReductions(SqlRows reductions);
    const SqlRows& reductions() const { return m_reductions; }
    QString emptyText() const;
    QList<QToolButton*> modifierButtons() const;
    QList<QToolButton*> supprimerButtons() const;
    QStringList rowTexts() const;

private:
    void redraw();

    QString m_devise;
    SqlRows m_reductions;
    Actions m_actions;
    QWidget* m_list;
    QVBoxLayout* m_rows;
};
