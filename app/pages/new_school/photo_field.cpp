/*
 * Holds at most one picture as encoded bytes and shows it in a label with two overlaid controls.
 * Picking and removing only change m_photo and emit changed(); the preview follows when refresh()
 * is called, which the constructor does not do. The overlay is outside any layout, so
 * placeControls() positions it by hand, from refresh() and whenever the preview is resized.
 */
#include "pages/new_school/photo_field.h"

#include "platform/ui/image_picker.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "widgets/dashboard_buttons.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the pixmap, its label and placeControls(), so the room kept above the text matches the
// icon.
constexpr int kAddIconSize = 48;

} // namespace

NouvelleEcolePhotoField::NouvelleEcolePhotoField(QWidget* parent)
    : QWidget(parent)
{
    using Kind = MaterialIcon::Kind;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("photoPreview"));
    m_preview->setFixedHeight(180);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 12px; background: transparent; color: %2;")
                                 .arg(Theme::css(Theme::colors().outlineVariant), Theme::css(Theme::colors().onSurfaceVariant)));
    // The icon and the remove button are plain children of the label, so its resize events are the
    // cue to move them.
    m_preview->installEventFilter(this);
    m_addIcon = new QLabel(m_preview);
    m_addIcon->setObjectName(QStringLiteral("addPhotoIcon"));
    m_addIcon->setFixedSize(kAddIconSize, kAddIconSize);
    // The preview's style sheet has no selector and so reaches its children too; without this the
    // icon would get the same border.
    m_addIcon->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_addIcon->setPixmap(MaterialIcon::pixmap(Kind::addAPhoto, Theme::colors().onSurfaceVariant, kAddIconSize));
    m_remove = new QPushButton(m_preview);
    m_remove->setObjectName(QStringLiteral("removePhotoButton"));
    m_remove->setFixedSize(28, 28);
    m_remove->setIcon(MaterialIcon::icon(Kind::clear, Theme::colors().onErrorContainer, 16));
    m_remove->setIconSize(QSize(16, 16));
    m_remove->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; border: none; padding: 0;")
                                .arg(Theme::css(Theme::colors().errorContainer)));
    connect(m_remove, &QPushButton::clicked, this, [this] { _supprimerPhoto(); });
    column->addWidget(m_preview);
    auto* galerie = DashboardButtons::outlined(Kind::photoLibrary, QStringLiteral("Galerie"), this);
    galerie->setObjectName(QStringLiteral("galerieButton"));
    // A click handler cannot await, so the task is started on its own.
    connect(galerie, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_choisirDansGalerie()); });
    column->addWidget(galerie);
}

QCoro::Task<void> NouvelleEcolePhotoField::_choisirDansGalerie()
{
    // Made before the suspension, since the field may go away while the picker is open, and tested
    // before any member is touched.
    StillShown shown(this);
    const std::optional<QByteArray> picture = co_await ImagePicker::pickImage(this, {85, std::nullopt});
    // With no picture returned, the earlier one stays and changed() is not emitted.
    if (!shown || !picture)
        co_return;
    m_photo = picture;
    Q_EMIT changed();
}

void NouvelleEcolePhotoField::_prendrePhoto()
{
    // Without a messenger the call does nothing; m_photo is untouched either way.
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({QStringLiteral("La caméra n’est pas disponible sur cette plateforme."),
                                 std::nullopt, std::nullopt, 4000, true});
}

void NouvelleEcolePhotoField::_supprimerPhoto()
{
    m_photo.reset();
    Q_EMIT changed();
}

void NouvelleEcolePhotoField::refresh()
{
    m_remove->setVisible(m_photo.has_value());
    m_addIcon->setVisible(!m_photo.has_value());
    // Runs before the branch because the label's top margin depends on whether there is a photo.
    placeControls();
    if (!m_photo) {
        // A QLabel shows either a pixmap or a text, and setting one drops the other, so the text
        // has to come last here and the pixmap last below.
        m_preview->setPixmap({});
        m_preview->setText(QStringLiteral("Aucune image sélectionnée"));
        return;
    }
    QPixmap picture;
    // Bytes that cannot be decoded leave the pixmap null: its size is 0 by 0, the scaling is
    // skipped and the preview stays blank.
    picture.loadFromData(*m_photo);
    // Leaves 2 pixels on each side, clear of the border. In a preview 300 wide and 180 high the
    // area is 296 by 176, so an 800 by 400 picture becomes 296 by 148; smaller pictures are not
    // enlarged.
    const QSize area = m_preview->size() - QSize(4, 4);
    if (picture.width() > area.width() || picture.height() > area.height())
        picture = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_preview->setText({});
    m_preview->setPixmap(picture);
}

// The empty preview shows its pictogram with the text under it, the pair centred; a picture
// gets its remove button in the top-right corner.
void NouvelleEcolePhotoField::placeControls()
{
    const int gap = 8;
    const int textHeight = m_preview->fontMetrics().height();
    // With text 16 high in a preview of 180, the group takes 48 + 8 + 16 = 72 and starts at 54.
    // The top margin of 56 centres the text in the remaining 124, at 56 + 54 = 110, exactly 8
    // below the icon's end at 102.
    const int groupTop = (m_preview->height() - (kAddIconSize + gap + textHeight)) / 2;
    m_preview->setContentsMargins(0, m_photo ? 0 : kAddIconSize + gap, 0, 0);
    m_addIcon->move((m_preview->width() - kAddIconSize) / 2, groupTop);
    m_remove->move(m_preview->width() - m_remove->width() - 8, 8);
}

bool NouvelleEcolePhotoField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_preview && event->type() == QEvent::Resize)
        placeControls();
    // The event is passed on, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
