/*
 * Builds the course pages' buttons and dresses their combo boxes in the theme's colours. The
 * icon-only variants differ just in the style sheet they hand to roundButton, which sets size,
 * cursor and tooltip; the text buttons are made directly. Colours are written into the style
 * sheets when a button is made. The caller connects the signals and gives the parent.
 */
#include "pages/course/course_buttons.h"

#include "platform/ui/theme.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// The fixed 40 by 40 size goes with the 20 px corner radius in the callers' style sheets: half the
// side makes a circle, so change both together. As the button shows no text, the tooltip also
// serves as its accessible name.
QToolButton* roundButton(const QIcon& icon, const QString& tooltip, const QString& look, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(look);
    return button;
}

} // namespace

// Sets no style sheet of its own, so the look comes from the style in force around the button.
QPushButton* CourseButtons::filled(const QString& text, const QIcon& icon, QWidget* parent)
{
    auto* button = new QPushButton(icon, text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The disabled state has its own rule because the sheet's first rule fixes the text and border
// colours, which would otherwise stay the same when the button can't be used.
QPushButton* CourseButtons::outlined(const QString& text, const QIcon& icon, QWidget* parent)
{
    const ColorScheme& c = Theme::colors();
    auto* button = new QPushButton(icon, text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 20px; padding: 9px 20px; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:disabled { color: %4; border-color: %5; }")
                              .arg(Theme::css(c.primary), Theme::css(c.outline), Theme::css(c.primaryContainer),
                                   Theme::css(c.onSurfaceVariant), Theme::css(c.outlineVariant)));
    return button;
}

QToolButton* CourseButtons::outlinedIcon(const QIcon& icon, const QString& tooltip, QWidget* parent)
{
    const ColorScheme& c = Theme::colors();
    return roundButton(icon, tooltip,
                       QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 20px; background: transparent; }"
                                      "QToolButton:hover { background: %2; }")
                           .arg(Theme::css(c.outline), Theme::css(c.surfaceContainerHighest)),
                       parent);
}

QToolButton* CourseButtons::tonalIcon(const QIcon& icon, const QString& tooltip, QWidget* parent)
{
    const ColorScheme& c = Theme::colors();
    return roundButton(icon, tooltip,
                       QStringLiteral("QToolButton { border: none; border-radius: 20px; background: %1; }"
                                      "QToolButton:hover { background: %2; }")
                           .arg(Theme::css(c.secondaryContainer), Theme::css(c.surfaceContainerHighest)),
                       parent);
}

// lighter(115) raises the primary colour's brightness by 15 percent for the hover state, so a
// brightness of 200 becomes 230.
QToolButton* CourseButtons::filledIcon(const QIcon& icon, const QString& tooltip, QWidget* parent)
{
    const ColorScheme& c = Theme::colors();
    return roundButton(icon, tooltip,
                       QStringLiteral("QToolButton { border: none; border-radius: 20px; background: %1; }"
                                      "QToolButton:hover { background: %2; }")
                           .arg(Theme::css(c.primary), Theme::css(c.primary.lighter(115))),
                       parent);
}

QToolButton* CourseButtons::plainIcon(const QIcon& icon, const QString& tooltip, QWidget* parent)
{
    return roundButton(icon, tooltip,
                       QStringLiteral("QToolButton { border: none; border-radius: 20px; background: transparent; }"
                                      "QToolButton:hover { background: %1; }")
                           .arg(Theme::css(Theme::colors().surfaceContainerHighest)),
                       parent);
}

// Changes only two colour roles on a copy of the box's palette and sets it back, so the other
// roles keep their colours. The minimum height of 40 matches the round buttons.
void CourseButtons::dressCombo(QComboBox* box)
{
    // The toolkit's own frame and arrow, on the fields' plain background.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Button, Theme::colors().surfaceContainerLowest);
    palette.setColor(QPalette::ButtonText, Theme::colors().onSurface);
    box->setPalette(palette);
    box->setMinimumHeight(40);
}
