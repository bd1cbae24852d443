/*
 * Builds push buttons in an outlined and a filled look. The outlined ones, plain or busy, share
 * one style sheet, and dress gives each button its icon and pointing hand. Colours are read from
 * the theme while a button is being made.
 */
#include "widgets/dashboard_buttons.h"

#include "platform/ui/busy_button.h"
#include "platform/ui/theme.h"

namespace {

QString outlinedStyle()
{
    // The colours are written into the text, so a button keeps them until its style sheet is set
    // again.
    const ColorScheme& colors = Theme::colors();
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 20px;"
                          " padding: 9px 20px; }"
                          "QPushButton:hover { background: %3; }"
                          "QPushButton:disabled { color: %4; border-color: %5; }")
        .arg(Theme::css(colors.primary), Theme::css(colors.outline), Theme::css(colors.surfaceContainerHigh),
             Theme::css(colors.onSurfaceVariant), Theme::css(colors.outlineVariant));
}

void dress(QPushButton* button, MaterialIcon::Kind icon, const QColor& color)
{
    button->setIcon(MaterialIcon::icon(icon, color, 18));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
}

} // namespace

QPushButton* DashboardButtons::outlined(MaterialIcon::Kind icon, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(outlinedStyle());
    dress(button, icon, Theme::colors().primary);
    return button;
}

BusyButton* DashboardButtons::outlinedBusy(MaterialIcon::Kind icon, const QString& text, QWidget* parent)
{
    auto* button = new BusyButton(text, parent);
    button->setStyleSheet(outlinedStyle());
    // The ring takes the icon's place and colour.
    button->setRingPlace(BusyButton::RingPlace::icon);
    button->setRingColor(Theme::colors().primary);
    dress(button, icon, Theme::colors().primary);
    return button;
}

QPushButton* DashboardButtons::filled(MaterialIcon::Kind icon, const QString& text, QWidget* parent)
{
    // No style sheet is set here: the background comes from the style already in force, and only
    // the icon gets its colour, onPrimary.
    auto* button = new QPushButton(text, parent);
    dress(button, icon, Theme::colors().onPrimary);
    return button;
}
