#pragma once

#include "models/eleve_item.h"

#include <QByteArray>
#include <QFrame>

#include <functional>
#include <optional>

class EleveAvatar;
class PlainLabel;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The record's card: the student's picture (with a camera badge in edit mode), name, class and
// room, conduct grade and a sex chip.
class ProfilHeader : public QFrame {
    Q_OBJECT

public:
    static constexpr double avatarRadius = 34;
    // As much of the name as a card shows: a longer name is cut, so that a very long imported
    // one is never joined whole nor laid out.
    static constexpr qsizetype longestName = 400;

    ProfilHeader(EleveItem eleve, int conduiteScore, bool modeEdition, std::optional<QByteArray> nouvellePhoto,
                 std::function<void()> onPhoto, QWidget* parent = nullptr);

    void afficher(const EleveItem& eleve, int conduiteScore, bool modeEdition,
                  const std::optional<QByteArray>& nouvellePhoto);

    EleveAvatar* avatar() const { return m_avatar; }
    QToolButton* cameraBadge() const { return m_camera; }
    QString nomText() const;
    QString conduiteText() const;
    QString sexeChipText() const;
    QString classeText() const;
    QString salleText() const;
    bool showsSalle() const;

private:
    void placeAvatar(const EleveItem& eleve, const std::optional<QByteArray>& nouvellePhoto);

    std::function<void()> m_onPhoto;
    QWidget* m_avatarHolder;
    EleveAvatar* m_avatar = nullptr;
    QToolButton* m_camera;
    PlainLabel* m_nom;
    PlainLabel* m_classe;
    QLabel* m_porteIcon;
    PlainLabel* m_salle;
    QLabel* m_conduite;
    QString m_grade;
    PlainLabel* m_chip;
};
