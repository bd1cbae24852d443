#pragma once

#include "mocks/eleve_item.h"

#include <QFrame>

#include <functional>

class QPushButton;

// One student of the students tab: picture, name, birth date, sex, conduct, and the room
// assignment for a student without a room. A tap anywhere opens the record.
class EleveCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int cardHeight = 224;

    EleveCard(EleveItem eleve, std::function<void(const EleveItem&)> onOuvrir,
              std::function<void(const EleveItem&)> onAffecterSalle, QWidget* parent = nullptr);

    const EleveItem& eleve() const { return m_eleve; }
    QPushButton* affecterSalleButton() const { return m_affecter; }
    QString conduiteLabel() const;
    QString scoreLine() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    EleveItem m_eleve;
    std::function<void(const EleveItem&)> m_onOuvrir;
    std::function<void(const EleveItem&)> m_onAffecterSalle;
    QPushButton* m_affecter = nullptr;

};
