#pragma once

#include <QList>
#include <QWidget>

class QPropertyAnimation;

// Pages side by side, one shown at a time: a drag sideways turns to the neighbouring page, and
// the page changes from code slide in 220 ms on an ease-out cubic curve.
class StatistiquesPager : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal decalage READ decalage WRITE setDecalage)

public:
    static constexpr int dureeMs = 220;

    explicit StatistiquesPager(QWidget* parent = nullptr);

    // Takes the pages; the index is kept when it still exists.
    void setPages(const QList<QWidget*>& pages);
    int nombre() const { return static_cast<int>(m_pages.size()); }
    int index() const { return m_index; }
    QWidget* page(int i) const { return m_pages.value(i); }
    void animerVers(int index);
    void sauterVers(int index);

    qreal decalage() const { return m_decalage; }
    void setDecalage(qreal decalage);

Q_SIGNALS:
    void indexChange(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placer();
    void changerIndex(int index);

    QList<QWidget*> m_pages;
    int m_index = 0;
    qreal m_decalage = 0;
    int m_pressX = 0;
    QPropertyAnimation* m_animation;
};
