#pragma once

#include "models/eleve_item.h"

#include <QFrame>

#include <functional>

class EleveAvatar;

// One child on the parent's school page: picture, full name, class and sex; the whole card
// opens the child's page.
class EnfantCard : public QFrame {
    Q_OBJECT

public:
    EnfantCard(EleveItem eleve, std::function<void()> onTap, QWidget* parent = nullptr);

    const EleveItem& eleve() const { return m_eleve; }
    EleveAvatar* avatar() const { return m_avatar; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    EleveItem m_eleve;
    std::function<void()> m_onTap;
    EleveAvatar* m_avatar;
};
