#pragma once

#include <QWidget>

// The narrow layout's step bar: three numbered circles joined by connectors, done steps
// checked, each with its title underneath.
class NouvelleEcoleStepBar : public QWidget {
    Q_OBJECT

public:
    explicit NouvelleEcoleStepBar(int etape, QWidget* parent = nullptr);

    int etape() const { return m_etape; }
    QSize sizeHint() const override { return {400, 68}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_etape;
};
