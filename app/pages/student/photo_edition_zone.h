#pragma once

#include "models/eleve_item.h"

#include <QByteArray>
#include <QFrame>

#include <functional>
#include <optional>

class EleveAvatar;
class PlainLabel;
class QBoxLayout;
class QPushButton;

// The photo box of the information form in edit mode: the picture, what it is, and the button
// that picks another one. Narrower than 560 inside, the button goes under at full width.
class PhotoEditionZone : public QFrame {
    Q_OBJECT

public:
    static constexpr double avatarRadius = 42;
    static constexpr int wideInnerWidth = 560;

    PhotoEditionZone(EleveItem eleve, std::optional<QByteArray> nouvellePhoto, std::function<void()> onPhoto,
                     QWidget* parent = nullptr);

    void afficher(const EleveItem& eleve, const std::optional<QByteArray>& nouvellePhoto);

    EleveAvatar* avatar() const { return m_avatar; }
    QPushButton* photoButton() const { return m_button; }
    QString etatText() const;
    bool buttonBelow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();

    QBoxLayout* m_row;
    QBoxLayout* m_identity;
    EleveAvatar* m_avatar = nullptr;
    PlainLabel* m_etat;
    QPushButton* m_button;
};
