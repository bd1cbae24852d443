/*
 * Lays out one piece of information as a row: picture, small muted label above its wrapping value,
 * and an edit button when an edit action is given. The value can be replaced later without
 * rebuilding the tile.
 */
#include "pages/course/info_tile.h"

#include "pages/course/course_buttons.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

InfoTile::InfoTile(const QPixmap& icon, const QString& label, const QString& value, std::function<void()> onEdit,
                   QWidget* parent)
    : QWidget(parent), m_label(new PlainLabel(label, this)), m_value(new PlainLabel(value, this))
{
    setObjectName(QStringLiteral("infoTile"));
    const ColorScheme& c = Theme::colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(14);
    auto* picture = new QLabel(this);
    picture->setPixmap(icon);
    row->addWidget(picture);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_label->setFont(Theme::bodySmall());
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant)));
    texts->addWidget(m_label);
    m_value->setObjectName(QStringLiteral("infoValue"));
    m_value->setFont(Theme::bodyLarge());
    m_value->setWordWrap(true);
    texts->addWidget(m_value);
    // The texts take the spare width, which keeps the edit button at the right edge.
    row->addLayout(texts, 1);
    // An empty callback makes a read-only tile without a button; past this point it is known to be
    // callable, so the click handler calls it unchecked.
    if (!onEdit)
        return;
    m_edit = CourseButtons::plainIcon(MaterialIcon::icon(MaterialIcon::Kind::edit, c.onSurfaceVariant, 20),
                                      QStringLiteral("Modifier"), this);
    m_edit->setObjectName(QStringLiteral("modifierInfo"));
    connect(m_edit, &QToolButton::clicked, this, [onEdit = std::move(onEdit)] { onEdit(); });
    row->addWidget(m_edit);
}

QString InfoTile::label() const
{
    return m_label->text();
}

QString InfoTile::value() const
{
    return m_value->text();
}

void InfoTile::setValue(const QString& value)
{
    m_value->setText(value);
}
