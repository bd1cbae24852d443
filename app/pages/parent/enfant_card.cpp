/*
 * Shows one pupil as a clickable row: avatar, then name over class, then a chip for the sex. The
 * constructor builds the content once from its own copy of the pupil. After that only the
 * background changes: the enter and leave events call setHovered, which writes the card's style
 * sheet again. A click reaches the callback through OpenableCard.
 */
#include "pages/parent/enfant_card.h"

#include "pages/parent/status_chip.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/openable_card.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "services/picture_download.h"
#include "widgets/eleve_avatar.h"
#include "widgets/sexe_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The members are initialised in the order the class declares them, so m_eleve is filled before
// the avatar reads it. The avatar must use m_eleve, because the eleve parameter has been moved
// from by then.
EnfantCard::EnfantCard(EleveItem eleve, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), m_eleve(std::move(eleve)), m_onTap(std::move(onTap)),
      m_avatar(new EleveAvatar(m_eleve.photoUrl, PictureDownload::fetch, m_eleve.photo, m_eleve.initiales(),
                               m_eleve.sexe, 36))
{
    setObjectName(QStringLiteral("enfantCard"));
    setCursor(Qt::PointingHandCursor);
    OpenableCard::enable(this, 12, [this] {
        // An empty callback is allowed; calling an empty std::function would throw.
        if (m_onTap)
            m_onTap();
    });
    // Gives the card its resting look, since no leave event comes before the first hover.
    setHovered(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    // The avatar was created without a parent; adding it to the card's layout makes the card its
    // owner.
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* nom = new PlainLabel(m_eleve.nomComplet());
    nom->setObjectName(QStringLiteral("enfantNom"));
    QFont bold = Theme::titleMedium();
    bold.setBold(true);
    nom->setFont(bold);
    nom->setWordWrap(true);
    texts->addWidget(nom);
    auto* classeRow = new QHBoxLayout;
    classeRow->setSpacing(6);
    auto* classeIcon = new QLabel;
    classeIcon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::classe, Theme::colors().onSurfaceVariant, 16));
    classeRow->addWidget(classeIcon);
    auto* classe = new PlainLabel(m_eleve.classeNom);
    classe->setObjectName(QStringLiteral("enfantClasse"));
    classe->setFont(Theme::bodyMedium());
    classe->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
    classeRow->addWidget(classe, 1);
    texts->addLayout(classeRow);
    row->addLayout(texts, 1);

    const SexeLook look = SexeLook::of(m_eleve.sexe);
    // The chip takes the colour of the avatar's initials, so both show the same tint for a given
    // sex.
    auto* sexe = new StatusChip(look.label(), look.avatarColors().initials);
    sexe->setObjectName(QStringLiteral("enfantSexe"));
    row->addWidget(sexe, 0, Qt::AlignVCenter);
}

void EnfantCard::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    setHovered(true);
}

void EnfantCard::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    setHovered(false);
}

// Rebuilds the whole rule at each change, taking the colours from the theme at that moment. The
// selector names the card so that the border does not spread to its labels.
void EnfantCard::setHovered(bool hovered)
{
    const ColorScheme& colors = Theme::colors();
    setStyleSheet(QStringLiteral("QFrame#enfantCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(Theme::css(hovered ? colors.surfaceContainerHigh : colors.surfaceContainerLow),
                           Theme::css(colors.outlineVariant)));
}
