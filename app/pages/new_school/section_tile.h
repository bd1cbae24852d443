#pragma once

#include <QCheckBox>

class QVariantAnimation;

// A section offered by the new school: a rounded tile with a check box and the section's name
// (two lines at most) that toggles wherever it is tapped. Its look follows the ticked flag with
// a short colour animation, from the look it had when last drawn.
class NouvelleEcoleSectionTile : public QCheckBox {
    Q_OBJECT

public:
    static constexpr int lookChangeMs = 200;

    NouvelleEcoleSectionTile(const QString& nom, bool coche, bool etaitCoche, QWidget* parent = nullptr);

    // 0 for the unticked look, 1 for the ticked one; between them while the look changes.
    qreal lookProgress() const { return m_progress; }
    QColor backgroundColor() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect indicatorRect() const;
    QString shownName(int width) const;
    QFont nameFont() const;

    QString m_nom;
    qreal m_progress;
    QVariantAnimation* m_animation;
};
