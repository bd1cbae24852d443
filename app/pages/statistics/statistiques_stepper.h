#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;

// The entry pages' horizontal stepper: one header per step, joined by lines; reached steps
// and the shown one in the highlighted colour; a tapped header asks for its step.
class StatistiquesStepper : public QWidget {
    Q_OBJECT

public:
    struct Etape {
        std::function<QIcon(const QColor&)> icone;
        QString titre;
    };

    StatistiquesStepper(QList<Etape> etapes, std::function<void(int)> onEtape, QWidget* parent = nullptr);

    void actualiser(int etape, bool titres);
    QToolButton* entete(int etape) const { return m_entetes.value(etape); }

private:
    QList<Etape> m_etapes;
    QList<QToolButton*> m_entetes;
    QList<QWidget*> m_liens;
};
