/*
 * Shows one media slot of the lesson form: a preview, a title, a line of detail, two source
 * buttons and a delete button. setPath() is where the slot changes state: it stores the path, then
 * sets the preview, the detail and the delete button to match and asks for a repaint. The
 * constructor ends with it to reach the empty state. The buttons just run the callbacks they were
 * given, so a press changes nothing here until the owner calls setPath().
 */
#include "pages/course/media_slot.h"

#include "pages/course/course_buttons.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kPreviewSize = 64;
}

MediaSlot::MediaSlot(int numero, Actions actions, QWidget* parent)
    : QWidget(parent), m_numero(numero), m_preview(new QLabel(this)), m_title(new PlainLabel(QString(), this)),
      m_detail(new ElidedLabel(QString(), this))
{
    setObjectName(QStringLiteral("mediaSlot"));
    const ColorScheme& c = Theme::colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    // A fixed square, because setPath() crops pictures to exactly this size and paintEvent() draws
    // the plate from this label's geometry.
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    row->addWidget(m_preview, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_title->setText(QStringLiteral("Média ") + QString::number(numero));
    m_title->setObjectName(QStringLiteral("mediaSlotTitle"));
    m_title->setFont(Theme::labelLarge());
    column->addWidget(m_title);
    m_detail->setObjectName(QStringLiteral("mediaSlotDetail"));
    m_detail->setFont(Theme::bodySmall());
    m_detail->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant)));
    column->addWidget(m_detail);
    auto* sources = new QHBoxLayout;
    sources->setSpacing(8);
    m_galerie = CourseButtons::outlined(QStringLiteral("Galerie"),
                                        MaterialIcon::icon(MaterialIcon::Kind::photoLibrary, c.primary, 18), this);
    m_galerie->setObjectName(QStringLiteral("galerie"));
    m_fichier = CourseButtons::outlined(QStringLiteral("Fichier"),
                                        MaterialIcon::icon(MaterialIcon::Kind::attachFile, c.primary, 18), this);
    m_fichier->setObjectName(QStringLiteral("fichier"));
    sources->addWidget(m_galerie);
    sources->addWidget(m_fichier);
    sources->addStretch(1);
    column->addLayout(sources);
    row->addLayout(column, 1);
    m_supprimer = CourseButtons::plainIcon(MaterialIcon::icon(MaterialIcon::Kind::deleteOutline, c.error, 20),
                                           QStringLiteral("Supprimer"), this);
    m_supprimer->setObjectName(QStringLiteral("supprimer"));
    row->addWidget(m_supprimer, 0, Qt::AlignTop);
    // Each connection keeps its own copy of the callback, so the Actions passed in need not
    // outlive the constructor. The test is there because calling an empty std::function throws.
    connect(m_galerie, &QPushButton::clicked, this, [f = actions.galerie] { if (f) f(); });
    connect(m_fichier, &QPushButton::clicked, this, [f = actions.fichier] { if (f) f(); });
    connect(m_supprimer, &QToolButton::clicked, this, [f = actions.supprimer] { if (f) f(); });
    // Comes last: setPath() uses the preview, the detail and m_supprimer, which has no value
    // before its creation above.
    setPath(std::nullopt);
}

bool MediaSlot::_isImagePath(const QString& path)
{
    const QString lower = path.toLower();
    // Compares the ending of the lowered path, so the file need not exist or hold a real picture.
    for (const char* extension : {".jpg", ".jpeg", ".png", ".webp", ".gif"})
        if (lower.endsWith(QLatin1String(extension)))
            return true;
    return false;
}

QString MediaSlot::_fileName(const QString& path)
{
    // lastIndexOf() gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind: "a/b\c.png" is cut at 3 and gives "c.png".
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString MediaSlot::shownFileName() const
{
    // An empty slot's detail line holds the invitation to add a file, which must not be taken for
    // a file name.
    return m_path ? m_detail->fullText() : QString();
}

void MediaSlot::setPath(const std::optional<QString>& path)
{
    const ColorScheme& c = Theme::colors();
    m_path = path;
    m_supprimer->setVisible(path.has_value());
    // Reset first, so an empty slot and a file that is no picture both leave it false.
    m_picturePreview = false;
    if (!path) {
        m_preview->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::addPhotoAlternate, c.primary, 32));
        m_detail->setFullText(QStringLiteral("Ajouter une photo ou un fichier"));
        update();
        return;
    }
    m_detail->setFullText(_fileName(*path));
    if (_isImagePath(*path)) {
        // Set from the extension before decoding: showsPicturePreview() is true even when the
        // picture cannot be read and the broken pictogram stands in.
        m_picturePreview = true;
        QImageReader reader(*path);
        // Turns the picture by the orientation stored in the file; it has to precede read().
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            // Scaled to cover the square, then cropped at the centre: 200x100 becomes 128x64, and
            // the copy takes 64x64 from x = 32.
            const QImage covered = picture.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatioByExpanding,
                                                  Qt::SmoothTransformation);
            m_preview->setPixmap(QPixmap::fromImage(covered.copy((covered.width() - kPreviewSize) / 2,
                                                                 (covered.height() - kPreviewSize) / 2, kPreviewSize,
                                                                 kPreviewSize)));
        } else {
            m_preview->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::brokenImage, c.onSurfaceVariant, 32));
        }
    } else {
        m_preview->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::file, c.onSurfaceVariant, 36));
    }
    // The frame's line and fill depend on m_path and are painted by the slot itself, so changing
    // the child labels is not enough to refresh them.
    update();
}

void MediaSlot::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A dashed outline marks an empty slot, a solid one a filled slot.
    painter.setPen(QPen(c.outlineVariant, 1, m_path ? Qt::SolidLine : Qt::DashLine));
    painter.setBrush(m_path ? c.surfaceContainerLowest : c.surfaceContainerLow);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Qt paints a parent before its children, so this plate lies behind the preview and shows
    // around the smaller pictograms.
    const QRect preview = m_preview->geometry();
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.surfaceContainerHigh);
    painter.drawRoundedRect(preview, 8, 8);
}
