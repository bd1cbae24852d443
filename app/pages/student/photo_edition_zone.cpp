/*
 * Shows a student's picture with a line saying whether it is the current or a newly picked one,
 * and a button that calls back to pick another. afficher can be called again at any time: it
 * rebuilds the avatar and updates the text, leaving the rest in place. The constructor ends with
 * it, then with placeButton, which resizeEvent repeats so that the layout follows the width.
 */
#include "pages/student/photo_edition_zone.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "services/picture_download.h"
#include "widgets/eleve_avatar.h"

#include <QBoxLayout>
#include <QPushButton>

namespace {
constexpr int kPadding = 16;
} // namespace

PhotoEditionZone::PhotoEditionZone(EleveItem eleve, std::optional<QByteArray> nouvellePhoto,
                                   std::function<void()> onPhoto, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("photoEditionZone"));
    const ColorScheme& colors = Theme::colors();
    setStyleSheet(QStringLiteral("#photoEditionZone { border: 1px solid %1; border-radius: 12px; }")
                      .arg(Theme::css(colors.outlineVariant)));
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_row->setSpacing(12);
    m_identity = new QBoxLayout(QBoxLayout::LeftToRight);
    m_identity->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // This stretch and the one after the labels centre the two lines vertically beside the avatar.
    texts->addStretch(1);
    auto* title = new PlainLabel(QStringLiteral("Photo de l’élève"), this);
    title->setFont(Theme::titleMedium());
    texts->addWidget(title);
    m_etat = new PlainLabel(QString(), this);
    m_etat->setObjectName(QStringLiteral("photoEtat"));
    m_etat->setFont(Theme::bodySmall());
    QPalette palette = m_etat->palette();
    palette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_etat->setPalette(palette);
    texts->addWidget(m_etat);
    texts->addStretch(1);
    m_identity->addLayout(texts, 1);
    m_row->addLayout(m_identity, 1);

    m_button = new QPushButton(MaterialIcon::icon(MaterialIcon::Kind::cameraAlt, colors.onPrimary, 18),
                               QStringLiteral("Modifier la photo"), this);
    m_button->setObjectName(QStringLiteral("modifierPhotoButton"));
    m_row->addWidget(m_button);
    // The callback may be empty, and calling an empty std::function would throw.
    connect(m_button, &QPushButton::clicked, this, [onPhoto = std::move(onPhoto)] {
        if (onPhoto)
            onPhoto();
    });
    afficher(eleve, nouvellePhoto);
    placeButton();
}

void PhotoEditionZone::afficher(const EleveItem& eleve, const std::optional<QByteArray>& nouvellePhoto)
{
    // The picked photo wins over the stored one, and the address is passed only when there are no
    // bytes at all: a student with both a stored photo and an address is shown from the bytes.
    const std::optional<QByteArray> photo = nouvellePhoto ? nouvellePhoto : eleve.photo;
    const std::optional<QString> adresse = photo ? std::nullopt : eleve.photoUrl;
    // The avatar is replaced, not updated. There is none on the first call; later the old one
    // leaves the layout before it is deleted, and the new one takes index 0 to stay left of the
    // texts.
    if (m_avatar) {
        m_identity->removeWidget(m_avatar);
        delete m_avatar;
    }
    m_avatar =
        new EleveAvatar(adresse, PictureDownload::fetch, photo, eleve.initiales(), eleve.sexe, avatarRadius, this);
    m_identity->insertWidget(0, m_avatar, 0, Qt::AlignVCenter);
    m_etat->setText(nouvellePhoto ? QStringLiteral("Nouvelle photo sélectionnée") : QStringLiteral("Photo actuelle"));
}

QString PhotoEditionZone::etatText() const
{
    return m_etat->text();
}

bool PhotoEditionZone::buttonBelow() const
{
    return m_row->direction() == QBoxLayout::TopToBottom;
}

void PhotoEditionZone::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeButton();
}

void PhotoEditionZone::placeButton()
{
    // The padding is taken off both sides first: a width of 592 leaves 560 and keeps the button
    // beside the texts, 591 leaves 559 and sends it below.
    const bool wide = width() - 2 * kPadding >= wideInnerWidth;
    const QBoxLayout::Direction direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Resizing calls this constantly, so the layout is touched only when the direction really
    // changes.
    if (m_row->direction() == direction)
        return;
    m_row->setDirection(direction);
    // An empty alignment lets the button fill the whole row when it is below; beside the texts it
    // keeps its own size at the right.
    m_row->setAlignment(m_button, wide ? Qt::AlignVCenter | Qt::AlignRight : Qt::Alignment());
}
