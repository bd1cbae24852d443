/*
 * Creates the widgets of the statistics screens with their look already applied. The three
 * BusyButton makers choose a style sheet and a ring colour, and dress applies what they have in
 * common. Theme colours are read when a widget is made and written into its style sheet, so a
 * later change of theme does not reach existing widgets by itself.
 */
#include "pages/statistics/statistiques_style.h"

#include "platform/ui/busy_button.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QFrame>
#include <QToolButton>

// The colour is built on first use and lives until the program ends, so the returned reference
// stays valid.
const QColor& StatistiquesStyle::vertFonce()
{
    static const QColor color(56, 142, 60);
    return color;
}

const QColor& StatistiquesStyle::orangeFonce()
{
    static const QColor color(245, 124, 0);
    return color;
}

// The rule is tied to the object name so that it does not spread to child frames, labels included,
// since QLabel is a QFrame. A frame without a name gets one; renaming it later would detach the
// style.
void StatistiquesStyle::cadre(QFrame* frame, const QColor& background, int radius)
{
    if (frame->objectName().isEmpty())
        frame->setObjectName(QStringLiteral("cadre"));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                             .arg(frame->objectName(), Theme::css(background),
                                  Theme::css(Theme::colors().outlineVariant))
                             .arg(radius));
}

namespace {

// An empty style leaves the button to the style sheets it inherits. The callers pass the button's
// text colour as the ring colour, so both stand out equally on the background.
BusyButton* dress(BusyButton* button, const QIcon& icon, const QString& style, const QColor& ring)
{
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setRingPlace(BusyButton::RingPlace::icon);
    button->setRingColor(ring);
    if (!style.isEmpty())
        button->setStyleSheet(style);
    return button;
}

} // namespace

BusyButton* StatistiquesStyle::bouton(const QString& text, const QIcon& icon, QWidget* parent)
{
    return dress(new BusyButton(text, parent), icon, QString(), Theme::colors().onPrimary);
}

BusyButton* StatistiquesStyle::boutonTonal(const QString& text, const QIcon& icon, QWidget* parent)
{
    const ColorScheme& c = Theme::colors();
    return dress(new BusyButton(text, parent), icon,
                 QStringLiteral("QPushButton { background: %1; color: %2; }"
                                "QPushButton:hover { background: %3; }"
                                "QPushButton:disabled { background: %4; color: %5; }")
                     .arg(Theme::css(c.secondaryContainer), Theme::css(c.onSecondaryContainer),
                          Theme::css(c.secondaryContainer.darker(106)), Theme::css(c.surfaceContainerHighest),
                          Theme::css(c.onSurfaceVariant)),
                 c.onSecondaryContainer);
}

// The disabled rule changes only the border's colour, not its width, so the button keeps its size
// when it is switched off.
BusyButton* StatistiquesStyle::boutonContour(const QString& text, const QIcon& icon, QWidget* parent)
{
    const ColorScheme& c = Theme::colors();
    return dress(new BusyButton(text, parent), icon,
                 QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; }"
                                "QPushButton:hover { background: %3; }"
                                "QPushButton:disabled { color: %4; border-color: %5; background: transparent; }")
                     .arg(Theme::css(c.primary), Theme::css(c.outline), Theme::css(c.surfaceContainerHigh),
                          Theme::css(c.onSurfaceVariant), Theme::css(c.outlineVariant)),
                 c.primary);
}

QPushButton* StatistiquesStyle::boutonTexte(const QString& text, const QIcon& icon, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // flat is a real property of QPushButton, so this has the effect of setFlat(true). Style
    // sheets can also select on it.
    button->setProperty("flat", true);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QToolButton* StatistiquesStyle::boutonIcone(const QIcon& icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    // The fixed size and the radius go together: 18 is half of 36, which makes the hover
    // background a circle.
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; background: transparent; }"
                                         "QToolButton:hover { background: %1; }")
                              .arg(Theme::css(Theme::colors().surfaceContainerHighest)));
    return button;
}

PlainLabel* StatistiquesStyle::texte(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setFont(font);
    // The palette is copied, changed and set back because palette() gives read-only access. Only
    // the text colour differs; the other roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QFrame* StatistiquesStyle::separateur(QWidget* parent, bool vertical)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separateur"));
    // Only the thickness is fixed, so the layout decides the length.
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("QFrame#separateur { background: %1; border: none; }").arg(Theme::css(Theme::colors().outlineVariant)));
    return line;
}
