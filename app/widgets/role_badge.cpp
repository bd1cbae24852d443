/*
 * Draws a pill in the role's colour behind a row made of a white icon and a bold white text. The
 * child widgets supply the content and the size, while paintEvent supplies the background, which
 * the transparent text label lets through. The colour table is static, so it can be used without
 * creating a badge.
 */
#include "widgets/role_badge.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

RoleBadge::RoleBadge(RoleUtilisateur role, QWidget* parent) : QWidget(parent), m_role(role)
{
    setObjectName(QStringLiteral("roleBadge"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(5);
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::verifiedUser, Qt::white, 14));
    row->addWidget(icon);
    auto* label = new PlainLabel(roleLabel(role), this);
    label->setObjectName(QStringLiteral("roleLabel"));
    QFont font = Theme::bodySmall();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(label);
    // The effect works on the widget as rendered, so the shadow follows the rounded shape. The
    // widget takes ownership of it.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    // The badge stays at its size hint; a layout with room to spare cannot stretch the pill.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor RoleBadge::colorOf(RoleUtilisateur role)
{
    switch (role) {
    case RoleUtilisateur::administrateur: return QColor(0x67, 0x50, 0xA4);
    case RoleUtilisateur::enseignant: return QColor(0x00, 0x6E, 0x1C);
    case RoleUtilisateur::parent: return QColor(0x00, 0x64, 0x92);
    case RoleUtilisateur::tuteur: return QColor(0x7B, 0x58, 0x00);
    case RoleUtilisateur::eleve: return QColor(0x00, 0x83, 0x8F);
    case RoleUtilisateur::caissier: return QColor(0x8B, 0x00, 0x00);
    case RoleUtilisateur::prefet: return QColor(0x1A, 0x52, 0x76);
    case RoleUtilisateur::inspecteur: return QColor(0x15, 0x65, 0xC0);
    case RoleUtilisateur::directeurEtudes: return QColor(0x00, 0x69, 0x5C);
    case RoleUtilisateur::directeurDiscipline: return QColor(0x6A, 0x1B, 0x9A);
    case RoleUtilisateur::promoteur: return QColor(0x79, 0x55, 0x48);
    }
    // Reached for a value outside the listed roles, which then takes the same green as enseignant.
    return QColor(0x00, 0x6E, 0x1C);
}

void RoleBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(m_role));
    // The half-pixel inset keeps the smoothed edge inside the widget. A height of 28 leaves 27,
    // and the radius of 13.5 makes both ends half circles.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
}
