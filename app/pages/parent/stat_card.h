#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class PlainLabel;

// A total of the payments tab: its icon, its value in bold in the total's colour, its label.
class StatCard : public QWidget {
    Q_OBJECT

public:
    StatCard(QString label, QString valeur, QColor couleur, QPixmap icone, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString valeur() const { return m_valeur; }
    QColor couleur() const { return m_couleur; }

private:
    QString m_label;
    QString m_valeur;
    QColor m_couleur;
};
