#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>

class PlainLabel;
class QToolButton;
class StatistiquesPager;

// The sheet's photos one at a time, each fitted whole and zoomable from 1x to 4x, with a
// counter and arrows to the neighbouring photo.
class PhotosEcoleDialog : public QDialog {
    Q_OBJECT

public:
    PhotosEcoleDialog(const QString& nom, const QList<QByteArray>& photos, QWidget* parent = nullptr);

    StatistiquesPager* pager() const { return m_pager; }
    PlainLabel* compteur() const { return m_compteur; }
    QToolButton* precedente() const { return m_precedente; }
    QToolButton* suivante() const { return m_suivante; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void actualiser();

    int m_nombre;
    StatistiquesPager* m_pager;
    PlainLabel* m_compteur;
    QToolButton* m_precedente;
    QToolButton* m_suivante;
};
