#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class PlainLabel;

// One line of the child's tabs: a tinted circle with the line's icon, a title, a subtitle and,
// at the right, a value over a small label or bar.
class TabRow : public QWidget {
    Q_OBJECT

public:
    struct Contenu {
        QPixmap icone;  // 20 logical pixels, in the line's colour
        QColor couleur;
        QString titre;
        QString sousTitre;
        QWidget* valeur = nullptr;
        QWidget* dessous = nullptr;
    };

    explicit TabRow(Contenu contenu, QWidget* parent = nullptr);

    QColor couleur() const { return m_couleur; }
    QString titre() const;
    QString sousTitre() const;

private:
    QColor m_couleur;
    PlainLabel* m_titre;
    PlainLabel* m_sousTitre;
};
