#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;

// Fields in columns of equal width, the number of columns chosen from the available width.
class GrilleChamps : public QWidget {
    Q_OBJECT

public:
    using Colonnes = std::function<int(int largeur)>;

    GrilleChamps(Colonnes colonnes, int espace = 16, QWidget* parent = nullptr);

    void ajouter(QWidget* champ);
    void vider();
    int nombreColonnes() const { return m_nombre; }
    const QList<QWidget*>& champs() const { return m_champs; }

    // The common rule of the entry pages: three columns from 900, two from 620, else one.
    static int troisDeuxUne(int largeur) { return largeur >= 900 ? 3 : largeur >= 620 ? 2 : 1; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placer(bool force);

    Colonnes m_colonnes;
    QGridLayout* m_grille;
    QList<QWidget*> m_champs;
    int m_nombre = 0;
};
