#pragma once

#include "models/eleve_item.h"

#include <QFrame>

#include <functional>

class QPushButton;

// One student of the students tab: picture, name, birth date, sex, conduct, and the room
// assignment for a student without a room. A tap anywhere opens the record, and so do Enter
// and Space on the card.
class EleveCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int cardHeight = 224;
    // More than two lines of the widest card hold: a longer text is cut before it is laid out, so
    // that a very long imported value costs no more than the card can show.
    static constexpr qsizetype longestShown = 400;

    EleveCard(EleveItem eleve, std::function<void(const EleveItem&)> onOuvrir,
              std::function<void(const EleveItem&)> onAffecterSalle, QWidget* parent = nullptr);
    // The student as shown (its texts at least longestShown long where they are longer), and the
    // whole student, read only when the record or the room dialog opens.
    EleveCard(EleveItem apercu, std::function<EleveItem()> complet, std::function<void(const EleveItem&)> onOuvrir,
              std::function<void(const EleveItem&)> onAffecterSalle, QWidget* parent = nullptr);

    // The student as the card shows it.
    const EleveItem& eleve() const { return m_eleve; }
    QPushButton* affecterSalleButton() const { return m_affecter; }
    QString conduiteLabel() const;
    QString scoreLine() const;

private:
    void ouvrir();

    EleveItem m_eleve;
    std::function<EleveItem()> m_complet;
    std::function<void(const EleveItem&)> m_onOuvrir;
    std::function<void(const EleveItem&)> m_onAffecterSalle;
    QPushButton* m_affecter = nullptr;
};
