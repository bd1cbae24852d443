/*
 * Draws one clickable row and switches it between a plain and a highlighted look. The constructor
 * builds the badge, texts and mark once, then setChosen() applies everything that depends on the
 * choice and can be called again at any time. A click is only reported through clicked(); the row
 * does not choose itself, so its owner has to call setChosen() in response.
 */
#include "pages/join_school/result_line.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QPixmap emptyCircle(const QColor& color, int size)
{
    // The pixmap is allocated in device pixels but painted in logical ones: at ratio 2 a size of
    // 24 gives 48 by 48 real pixels, which keeps the ring sharp.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    // The inset leaves room for the pen: at size 24 the ellipse is 18 wide from 3 to 21, and the 2
    // wide stroke covers 2 to 22.
    painter.drawEllipse(QRectF(3, 3, size - 6, size - 6));
    return pixmap;
}

} // namespace

JoinWizardResultLine::JoinWizardResultLine(const QString& badge, const QString& title, const QString& subtitle,
                                           QWidget* parent)
    : QFrame(parent)
{
    // The style sheet in setChosen() selects this name; with another name the row would lose its
    // background.
    setObjectName(QStringLiteral("resultLine"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(14);

    m_badge = new PlainLabel(badge, this);
    // Half of 40 is the 20px radius set in setChosen(), which makes the badge round; change both
    // together.
    m_badge->setFixedSize(40, 40);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFont(Theme::titleMedium());
    row->addWidget(m_badge);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new PlainLabel(title, this);
    m_title->setFont(Theme::bodyLarge());
    texts->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        auto* second = new PlainLabel(subtitle, this);
        second->setFont(Theme::bodyMedium());
        second->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
        texts->addWidget(second);
    }
    row->addLayout(texts, 1);

    m_mark = new QLabel(this);
    // The fixed size keeps the column's width when the mark is cleared, so the texts do not shift.
    m_mark->setFixedSize(24, 24);
    row->addWidget(m_mark);
    // Comes last because setChosen() uses both m_badge and m_mark.
    setChosen(false, Mark::none);
}

// A chosen row shows the check whatever unchosenMark says; that argument counts only when chosen
// is false.
void JoinWizardResultLine::setChosen(bool chosen, Mark unchosenMark)
{
    m_chosen = chosen;
    const ColorScheme& colors = Theme::colors();
    const QColor badgeBack = chosen ? colors.primary : colors.secondaryContainer;
    const QColor badgeText = chosen ? colors.onPrimary : colors.onSecondaryContainer;
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px;")
                               .arg(Theme::css(badgeBack), Theme::css(badgeText)));
    setStyleSheet(QStringLiteral("QFrame#resultLine { background: %1; border-radius: 12px; }")
                      .arg(chosen ? Theme::css(colors.primaryContainer) : QStringLiteral("transparent")));
    const Mark mark = chosen ? Mark::check : unchosenMark;
    if (mark == Mark::check)
        m_mark->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::check, colors.primary, 24));
    else if (mark == Mark::emptyCircle)
        m_mark->setPixmap(emptyCircle(colors.outline, 24));
    else
        m_mark->clear();
}

QString JoinWizardResultLine::title() const
{
    return m_title->text();
}

QString JoinWizardResultLine::badgeText() const
{
    return m_badge->text();
}

// Counts a click when the left button is released inside the row, so dragging out before releasing
// cancels it. The base handler runs after the signal, so a connected slot must not delete the row
// at once; deleteLater() is fine.
void JoinWizardResultLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}
