/*
 * Sets up a square icon button whose icon and corner radius are derived from its side length, with
 * theme colours for its enabled and disabled states.
 */
#include "pages/school/add_room_button.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

AddRoomButton::AddRoomButton(bool enabled, int size, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("ajouterSalleButton"));
    const ColorScheme& colors = Theme::colors();
    setToolTip(QStringLiteral("Ajouter une salle"));
    // Integer division is used: a size of 40 gives a 20-pixel icon and, below, a corner radius of
    // 10.
    setIcon(MaterialIcon::icon(MaterialIcon::Kind::add, colors.onSecondaryContainer, size / 2));
    setIconSize(QSize(size / 2, size / 2));
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    // The disabled rule changes just the background, so the border and radius of the first rule
    // still apply.
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                 "QToolButton:disabled { background: %3; }")
                      .arg(Theme::css(colors.secondaryContainer))
                      .arg(size / 4)
                      .arg(Theme::css(colors.surfaceContainerHighest)));
    setEnabled(enabled);
}
