#pragma once

#include <QFrame>

class PlainLabel;
class QLabel;

// One line of a search result: a round badge, a title, an optional second line and a mark at
// the end. A chosen line is highlighted.
class JoinWizardResultLine : public QFrame {
    Q_OBJECT

public:
    enum class Mark { none, emptyCircle, check };

    JoinWizardResultLine(const QString& badge, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setChosen(bool chosen, Mark unchosenMark);
    bool isChosen() const { return m_chosen; }
    QString title() const;
    QString badgeText() const;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_badge;
    PlainLabel* m_title;
    QLabel* m_mark;
    bool m_chosen = false;
};
