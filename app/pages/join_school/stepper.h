#pragma once

#include <QStringList>
#include <QWidget>

// The wizard's step bar: one numbered circle per step, joined by lines; steps already passed
// show a check mark.
class JoinWizardStepper : public QWidget {
    Q_OBJECT

public:
    explicit JoinWizardStepper(QWidget* parent = nullptr);

    void setPosition(int position, bool showsPupilStep);
    QStringList labels() const { return m_labels; }
    int position() const { return m_position; }
    QSize sizeHint() const override { return QSize(400, 76); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_labels;
    int m_position = 0;
};
