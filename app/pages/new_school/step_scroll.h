#pragma once

#include <QList>
#include <QScrollArea>

// A wizard step's blocks, one under the other with the room left over below them, scrolling
// without a frame once they outgrow the page.
class NouvelleEcoleStepScroll : public QScrollArea {
    Q_OBJECT

protected:
    explicit NouvelleEcoleStepScroll(QWidget* parent = nullptr);

    // A negative spacing keeps the style's.
    void setSurfaces(const QList<QWidget*>& surfaces, int spacing = -1);
};
