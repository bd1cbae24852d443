/*
 * Lays out an icon and a label, and shortens the label's text to two lines whenever the width
 * changes. The full text stays in m_text, and each shortening starts from it, so widening the row
 * brings words back.
 */
#include "pages/schools/info_row.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "platform/ui/two_line_elider.h"

#include <QHBoxLayout>

InfoRow::InfoRow(MaterialIcon::Kind icon, const QString& text, const QColor& color, bool italic, QWidget* parent)
    : QWidget(parent), m_text(text), m_italic(italic), m_label(new PlainLabel(QString(), this))
{
    setObjectName(QStringLiteral("infoRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* picture = new QLabel(this);
    picture->setPixmap(MaterialIcon::pixmap(icon, color, 16));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    picture->setFixedWidth(18);
    row->addWidget(picture, 0, Qt::AlignTop);
    QFont font = Theme::bodySmall();
    font.setItalic(italic);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(color)));
    m_label->setWordWrap(true);
    // Ignoring the label's width hint lets the row shrink below the length of its text.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Room for two lines and 2 spare pixels: a line spacing of 15 gives 32.
    m_label->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_label, 1);
    elide();
}

void InfoRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elide();
}

void InfoRow::elide()
{
    // The floor of 40 keeps a usable width when the label is still very narrow.
    m_label->setText(TwoLineElider::elide(m_text, m_label->font(), qMax(40, m_label->width()), 2));
}
