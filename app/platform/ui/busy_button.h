#pragma once

#include <QColor>
#include <QPushButton>

class ProgressRing;

// A button that starts server work: while busy it is disabled and shows a small progress ring
// in place of its label (or of its icon, when it keeps its label). The focus it held waits beside
// it meanwhile and comes back to it if it stays (FocusKeeper).
class BusyButton : public QPushButton {
    Q_OBJECT

public:
    enum class RingPlace { label, icon };

    explicit BusyButton(const QString& text, QWidget* parent = nullptr);

    void setRingPlace(RingPlace place) { m_place = place; }
    void setRingColor(const QColor& color);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRing();

    QString m_text;
    QIcon m_icon;
    RingPlace m_place = RingPlace::label;
    bool m_busy = false;
    ProgressRing* m_ring;
};
