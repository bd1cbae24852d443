/*
 * Shows a titled button that looks like a text field and holds a date as plain text. A click on
 * the box is forwarded as tapped, which an owner can answer by passing new text to setShownText;
 * nothing is parsed or checked here. The text lives in the button alone, so shownText reads it
 * back from there.
 */
#include "pages/student/nouvel_eleve_date_field.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

NouvelEleveDateField::NouvelEleveDateField(const QString& label, QWidget* parent)
    : QWidget(parent), m_label(label), m_box(new QPushButton(this))
{
    const ColorScheme& colors = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new PlainLabel(label, this);
    title->setFont(Theme::bodySmall());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    column->addWidget(title);
    m_box->setObjectName(QStringLiteral("dateBox"));
    m_box->setAccessibleName(label);
    m_box->setCursor(Qt::PointingHandCursor);
    // The right padding of 40 keeps the text clear of the icon, which takes 20 plus a margin of 10
    // and so leaves 10 between them.
    m_box->setStyleSheet(QStringLiteral("QPushButton#dateBox { background: %1; border: 1px solid %2; border-radius: 4px;"
                                        " padding: 10px 40px 10px 12px; color: %3; text-align: left; font-weight: normal;"
                                        " min-height: 18px; }"
                                        "QPushButton#dateBox:hover { border-color: %4; }")
                             .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outline),
                                  Theme::css(colors.onSurface), Theme::css(colors.onSurface)));
    auto* inside = new QHBoxLayout(m_box);
    inside->setContentsMargins(0, 0, 10, 0);
    inside->addStretch(1);
    auto* calendar = new QLabel(m_box);
    // The icon lies over the button and would receive the press itself; letting mouse events
    // through makes a click on it count as a click on the box.
    calendar->setAttribute(Qt::WA_TransparentForMouseEvents);
    calendar->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, colors.onSurfaceVariant, 20));
    calendar->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    inside->addWidget(calendar);
    column->addWidget(m_box);
    connect(m_box, &QPushButton::clicked, this, &NouvelEleveDateField::tapped);
}

void NouvelEleveDateField::setShownText(const QString& text)
{
    m_box->setText(text);
}

QString NouvelEleveDateField::shownText() const
{
    return m_box->text();
}
