/*
 * Draws the summary card at the top of a student's record. The constructor builds the widgets
 * once, empty, and finishes with afficher, which fills them and can be called again whenever the
 * student, the score, the mode or the picked photo changes. Only the avatar is recreated each
 * time, by placeAvatar, inside a fixed holder it shares with the camera badge. The text getters
 * read back what is displayed.
 */
#include "pages/student/profil_header.h"

#include "models/conduite_grade.h"
#include "pages/student/record_format.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "services/picture_download.h"
#include "widgets/eleve_avatar.h"
#include "widgets/sexe_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Side of the square camera button in pixels. The radius of 13 in its style sheet is half of this,
// which makes it round, so the two change together.
constexpr int kBadge = 26;

// nomComplet as far as the header shows it, joined from the start of each part only.
QString shownName(const EleveItem& eleve)
{
    // An empty middle part still gets its space: "A", "" and "B" give two spaces between A and B.
    QString shown;
    for (const QString* part : {&eleve.nom, &eleve.postnom, &eleve.prenom}) {
        if (part != &eleve.nom)
            shown += QLatin1Char(' ');
        // Takes one character more than the limit, which is how a longer name is noticed. A first
        // part of 1000 characters adds 401, exceeds 400 and is returned as 400 plus the ellipsis;
        // one of 400 is not cut at this point. After a space shown holds at most 401 characters,
        // so the length asked for is never negative.
        shown += QStringView(*part).left(ProfilHeader::longestName + 1 - shown.size());
        if (shown.size() > ProfilHeader::longestName)
            return shown.left(ProfilHeader::longestName) + QStringLiteral("…");
    }
    return shown;
}

QLabel* iconLabel(const QPixmap& pixmap, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    // The size is in logical pixels: on a screen with a ratio of 2, a pixmap of 32 device pixels
    // gives a label of 16.
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    return label;
}

void colourText(QLabel* label, const QColor& color)
{
    // The palette is changed on a copy and set back, so the label's other colours are kept.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

ProfilHeader::ProfilHeader(EleveItem eleve, int conduiteScore, bool modeEdition,
                           std::optional<QByteArray> nouvellePhoto, std::function<void()> onPhoto, QWidget* parent)
    : QFrame(parent), m_onPhoto(std::move(onPhoto))
{
    setObjectName(QStringLiteral("profilHeader"));
    const ColorScheme& colors = Theme::colors();
    setStyleSheet(QStringLiteral("#profilHeader { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outlineVariant)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    // With a radius of 34 the avatar is 68 wide and its holder 72, which leaves a margin of 2 on
    // each side; placeAvatar moves the avatar to (2, 2) to match.
    const int side = static_cast<int>(2 * avatarRadius);
    m_avatarHolder = new QWidget(this);
    m_avatarHolder->setFixedSize(side + 4, side + 4);
    row->addWidget(m_avatarHolder, 0, Qt::AlignVCenter);
    m_camera = new QToolButton(m_avatarHolder);
    m_camera->setObjectName(QStringLiteral("cameraBadge"));
    m_camera->setIcon(MaterialIcon::icon(MaterialIcon::Kind::cameraAlt, Qt::white, 14));
    m_camera->setIconSize(QSize(14, 14));
    m_camera->setFixedSize(kBadge, kBadge);
    m_camera->setCursor(Qt::PointingHandCursor);
    m_camera->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px solid white; border-radius: 13px; }")
                                .arg(Theme::css(colors.primary)));
    // The holder has no layout, so the badge is placed by hand in its bottom right corner, at 72 -
    // 26 = 46 both ways.
    m_camera->move(side + 4 - kBadge, side + 4 - kBadge);
    // Goes through the member and tests it, since the card may be built without a callback.
    connect(m_camera, &QToolButton::clicked, this, [this] {
        if (m_onPhoto)
            m_onPhoto();
    });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_nom = new PlainLabel(QString(), this);
    m_nom->setObjectName(QStringLiteral("profilNom"));
    QFont bold = Theme::titleMedium();
    bold.setBold(true);
    m_nom->setFont(bold);
    m_nom->setWordWrap(true);
    texts->addWidget(m_nom);

    auto* place = new QHBoxLayout;
    place->setSpacing(4);
    place->addWidget(iconLabel(MaterialIcon::pixmap(MaterialIcon::Kind::classBook, colors.onSurfaceVariant, 16), this));
    m_classe = new PlainLabel(QString(), this);
    m_classe->setFont(Theme::bodyMedium());
    colourText(m_classe, colors.onSurfaceVariant);
    place->addWidget(m_classe);
    place->addSpacing(8);
    m_porteIcon = iconLabel(MaterialIcon::pixmap(MaterialIcon::Kind::meetingRoom, colors.onSurfaceVariant, 16), this);
    place->addWidget(m_porteIcon);
    m_salle = new PlainLabel(QString(), this);
    m_salle->setFont(Theme::bodyMedium());
    colourText(m_salle, colors.onSurfaceVariant);
    place->addWidget(m_salle);
    place->addStretch(1);
    texts->addLayout(place);

    // The grade is one of our own texts, so it may carry the bold markup.
    m_conduite = new QLabel(this);
    m_conduite->setObjectName(QStringLiteral("conduite"));
    m_conduite->setTextFormat(Qt::RichText);
    m_conduite->setWordWrap(true);
    m_conduite->setFont(Theme::bodyMedium());
    texts->addWidget(m_conduite);
    row->addLayout(texts, 1);

    m_chip = new PlainLabel(QString(), this);
    m_chip->setObjectName(QStringLiteral("sexeChip"));
    QFont chipFont = Theme::bodySmall();
    chipFont.setWeight(QFont::DemiBold);
    m_chip->setFont(chipFont);
    row->addWidget(m_chip, 0, Qt::AlignTop);

    // Has to come last: it writes to every label created above.
    afficher(eleve, conduiteScore, modeEdition, nouvellePhoto);
}

void ProfilHeader::afficher(const EleveItem& eleve, int conduiteScore, bool modeEdition,
                            const std::optional<QByteArray>& nouvellePhoto)
{
    // Before the badge is raised, because this puts a new avatar in the same holder.
    placeAvatar(eleve, nouvellePhoto);
    m_camera->setVisible(modeEdition);
    // The badge overlaps the avatar and must stay above it to be seen and to receive the clicks.
    m_camera->raise();
    m_nom->setText(shownName(eleve));
    m_classe->setText(eleve.classeNom);
    // A missing room and an empty name are treated alike: icon and text are both hidden, so no
    // lone door icon remains.
    const bool salle = eleve.salleNom && !eleve.salleNom->isEmpty();
    m_porteIcon->setVisible(salle);
    m_salle->setVisible(salle);
    m_salle->setText(salle ? *eleve.salleNom : QString());
    // The grade is kept as plain text for conduiteText; only the copy put in the rich text label
    // is escaped, so that its characters cannot be read as markup.
    m_grade = ConduiteGrade::label(conduiteScore);
    m_conduite->setText(QStringLiteral("Conduite : <b>%1</b>").arg(m_grade.toHtmlEscaped()));
    const SexeLook sexe = SexeLook::of(eleve.sexe);
    m_chip->setText(sexe.label());
    QColor color = sexe.headerColor();
    // Text, background and border share one colour, at full strength, 12 % and 40 % opacity, so
    // the chip follows the sex with no other colours to maintain.
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.40);
    m_chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                                         "border-radius: 9px; padding: 2px 10px; }")
                              .arg(Theme::css(color), Theme::css(fill), Theme::css(border)));
}

// Replaces the avatar with one for the given student. A picked photo comes before the stored one,
// and the address is used only when neither exists.
void ProfilHeader::placeAvatar(const EleveItem& eleve, const std::optional<QByteArray>& nouvellePhoto)
{
    const std::optional<QByteArray> photo = nouvellePhoto ? nouvellePhoto : eleve.photo;
    const std::optional<QString> adresse = photo ? std::nullopt : eleve.photoUrl;
    // Null on the first call, where delete does nothing.
    delete m_avatar;
    m_avatar = new EleveAvatar(adresse, PictureDownload::fetch, photo, eleve.initiales(), eleve.sexe, avatarRadius,
                               m_avatarHolder);
    m_avatar->move(2, 2);
    // A child added to a parent already on screen stays hidden until it is shown, which matters on
    // each call after the first.
    m_avatar->show();
    m_avatar->lower();
}

QString ProfilHeader::nomText() const
{
    return m_nom->text();
}

QString ProfilHeader::conduiteText() const
{
    // Rebuilt from the plain grade, since the label's own text contains the bold tags.
    return QStringLiteral("Conduite : ") + m_grade;
}

QString ProfilHeader::sexeChipText() const
{
    return m_chip->text();
}

QString ProfilHeader::classeText() const
{
    return m_classe->text();
}

QString ProfilHeader::salleText() const
{
    return m_salle->text();
}

bool ProfilHeader::showsSalle() const
{
    // isHidden tells what afficher decided for the room. isVisible would also be false while the
    // card itself is not on screen.
    return !m_salle->isHidden();
}
