/*
 * Restyles a combo box in place: a style sheet draws the frame and removes the native arrow, then
 * a label laid out inside the box shows another one. It suits one call per box, since a widget
 * takes a single layout and each call adds an arrow label. The colours are read during the call
 * and do not follow a later theme change by themselves.
 */
#include "platform/ui/drop_down_look.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

void DropDownLook::apply(QComboBox* box, const QColor& background, int verticalPadding)
{
    const ColorScheme& colors = Theme::colors();
    // The first arg() fills %1 to %5 and leaves %6 for the second, which puts the number in both
    // paddings. The right padding equals the drop-down's width of 36, so text stops before the
    // arrow.
    box->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 4px; padding: %6px 36px %6px 12px;"
                                      " background: %2; color: %3; }"
                                      "QComboBox:disabled { color: %4; border-color: %5; background: transparent; }"
                                      "QComboBox::drop-down { border: none; width: 36px; }"
                                      "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
                           .arg(Theme::css(colors.outline), Theme::css(background), Theme::css(colors.onSurface),
                                Theme::css(colors.onSurfaceVariant), Theme::css(colors.outlineVariant))
                           .arg(verticalPadding));
    // The arrow drawn by us: the style sheet above hides the style's own. A disabled label
    // greys its picture by itself.
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(0, 0, 8, 0);
    inside->addStretch(1);
    auto* arrow = new QLabel(box);
    arrow->setObjectName(QStringLiteral("dropDownArrow"));
    // Clicks on the arrow pass through to the combo box and open its list.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::arrowDropDown, colors.onSurfaceVariant, 22));
    arrow->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    inside->addWidget(arrow);
}
