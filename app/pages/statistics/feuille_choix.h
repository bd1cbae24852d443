#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

// A list of choices rising from the bottom of the main window over a scrim, under a drag
// handle; answers the chosen position, or nothing when dismissed (tap outside, Escape).
class FeuilleChoix : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxWidth = 640;

    struct Choix {
        QIcon icone;
        QString titre;
        QString sousTitre;
    };

    static QCoro::Task<std::optional<int>> choisir(QWidget* parent, QList<Choix> choix);

    FeuilleChoix(QList<Choix> choix, QWidget* window);

    void open();
    // Closes with the given answer (-1: none) and goes.
    void fermer(int position);

    QWidget* panel() const { return m_panel; }
    const QList<QPushButton*>& entrees() const { return m_entrees; }

Q_SIGNALS:
    void termine(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* entree(const Choix& choix, int position);
    void place();

    QPointer<QWidget> m_window;
    QWidget* m_panel;
    QList<QPushButton*> m_entrees;
    bool m_ferme = false;
};
