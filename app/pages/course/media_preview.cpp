/*
 * Shows one media file as a tile and opens it on a double click. The extension settles the kind of
 * tile at construction: a picture is decoded once and gets a child label for its name, while any
 * other file has its pictogram and name painted directly. Painting therefore has three cases:
 * decoded picture, picture that could not be read, and document. Opening runs as a coroutine that
 * may outlast the tile, so it checks that the tile is still there before reporting a failure.
 */
#include "pages/course/media_preview.h"

#include "pages/course/lecon_detail_page.h"
#include "platform/core/file_opener.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/two_line_elider.h"
#include "platform/ui/unawaited_task.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kLabelMargin = 8;
constexpr int kPdfIconSize = 48;
constexpr qreal kRadius = 12;
} // namespace

MediaPreview::MediaPreview(const QString& path, QWidget* parent)
    : QWidget(parent), m_path(path), m_isImage(_isImage(path))
{
    setObjectName(QStringLiteral("mediaPreview"));
    setToolTip(QStringLiteral("Double-cliquez pour ouvrir"));
    setCursor(Qt::PointingHandCursor);
    // Other files stop here with a null m_label and a null m_picture; placeLabel() and
    // paintEvent() both rely on that.
    if (!m_isImage)
        return;
    QImageReader reader(path);
    // Applies the orientation stored in the file, without which some photos would lie on their
    // side. It must be set before read().
    reader.setAutoTransform(true);
    // A failed read leaves a null image, which is what turns the tile into a broken picture.
    m_picture = reader.read();
    m_label = new ElidedLabel(_fileName(path), this);
    m_label->setObjectName(QStringLiteral("mediaLabel"));
    QFont font = Theme::bodySmall();
    font.setBold(true);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 148); border-radius: 6px;"
                                          " padding: 4px 8px;"));
    m_label->setToolTip(QString());
}

bool MediaPreview::_isImage(const QString& path)
{
    const QString lower = path.toLower();
    // The match is on the ending: "photo.JPG" passes, "photo.jpg.txt" does not.
    // MediaSlot::_isImagePath() has the same list, and the two need to stay alike for form and
    // view to agree.
    for (const char* extension : {".jpg", ".jpeg", ".png", ".webp", ".gif"})
        if (lower.endsWith(QLatin1String(extension)))
            return true;
    return false;
}

QString MediaPreview::_fileName(const QString& path)
{
    // Both separators are accepted: "cours\img/plan.pdf" gives "plan.pdf". A bare name comes back
    // whole, and a path ending in a separator gives an empty name.
    QString forward = path;
    forward.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = forward.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? forward : forward.mid(slash + 1);
}

QCoro::Task<void> MediaPreview::_open()
{
    // Only the files the view shows may reach the system's default application.
    if (!LeconDetailPage::_isOpenableMediaPath(m_path))
        co_return;
    // Made before the wait, since the tile may be destroyed while the file is being opened; past
    // the wait no member is touched.
    const StillShown shown(this);
    const FileOpener::Result result = co_await FileOpener::open(m_path);
    if (result.ok || !shown)
        co_return;
    // A success stays silent, and so does a failure when the window has no messenger.
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger()) {
        const QString text = result.message.isEmpty() ? QStringLiteral("Impossible d’ouvrir ce média.") : result.message;
        messenger->showSnackBar({text, std::nullopt, std::nullopt, 4000, true});
    }
}

void MediaPreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    UnawaitedTask::start(_open());
}

void MediaPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLabel();
}

void MediaPreview::placeLabel()
{
    if (!m_label)
        return;
    // The label is in no layout, so it is placed by hand at each resize. With a font height of 16
    // it is 26 high; in a tile 200 high it starts at 166 and ends 8 above the bottom edge.
    const int height = m_label->fontMetrics().height() + 10;
    m_label->setGeometry(kLabelMargin, this->height() - kLabelMargin - height, width() - 2 * kLabelMargin, height);
}

void MediaPreview::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset centres the one-pixel outline on whole pixels, so it is neither blurred
    // nor cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(shape, c.surfaceContainerLow);
    if (!m_picture.isNull()) {
        // The clip is undone by restore(); if it stayed, the outline drawn last would lose its
        // outer half.
        painter.save();
        painter.setClipPath(shape);
        // The picture covers the tile and the excess is cut evenly: 400x200 in a 120x160 tile
        // becomes 320x160, drawn from x = -100.
        const QSize covered = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
        painter.drawImage(target, m_picture);
        painter.restore();
    } else if (m_isImage) {
        const QPixmap broken = MaterialIcon::pixmap(MaterialIcon::Kind::brokenImage, c.onSurfaceVariant, 40);
        painter.drawPixmap((width() - 40) / 2, (height() - 40) / 2, broken);
    } else {
        const QString name = _fileName(m_path);
        QFont font = Theme::bodyMedium();
        font.setBold(true);
        const int textWidth = width() - 24;
        // The name is cut to two lines before it is measured, so the height below is that of the
        // text really drawn.
        const QString shown = TwoLineElider::elide(name, font, textWidth, 2);
        const QFontMetrics metrics(font);
        const int textHeight = metrics.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap | Qt::AlignHCenter,
                                                    shown).height();
        // Pictogram, gap and name are centred as one block: for a height of 200 and a text of 32,
        // the pictogram starts at 56 and the text at 112.
        const int top = (height() - kPdfIconSize - 8 - textHeight) / 2;
        painter.drawPixmap((width() - kPdfIconSize) / 2, top,
                           MaterialIcon::pixmap(MaterialIcon::Kind::pdf, c.error, kPdfIconSize));
        painter.setFont(font);
        painter.setPen(c.onSurface);
        painter.drawText(QRect(12, top + kPdfIconSize + 8, textWidth, textHeight),
                         Qt::TextWordWrap | Qt::AlignHCenter, shown);
    }
    painter.setPen(QPen(c.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
