#pragma once

#include <QIcon>
#include <QList>
#include <QScrollArea>
#include <QString>

class QToolButton;

// The child page's scrollable bottom row of tabs, each an icon above its text, aligned to the
// start; the current one underlined.
class EnfantTabBar : public QScrollArea {
    Q_OBJECT

public:
    struct Onglet {
        QIcon icone;
        QString texte;
    };

    explicit EnfantTabBar(const QList<Onglet>& onglets, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QList<QToolButton*> tabs() const { return m_tabs; }

Q_SIGNALS:
    void tabChosen(int index);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QList<QToolButton*> m_tabs;
    int m_current = 0;
};
