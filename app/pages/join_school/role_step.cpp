/*
 * Lists the roles as clickable lines and animates the change of look when the choice moves. A
 * click goes through eventFilter() to the callback and changes nothing here; the owner answers
 * with setChosen(), which starts one animation per affected line. Each animation step stores its
 * value in m_progress and redraws through styleLine(). m_chosen decides the end of an animation
 * and the parts that switch at once, while the progress drives the border and the background.
 */
#include "pages/join_school/role_step.h"

#include "platform/ui/material_icon.h"
#include "widgets/role_badge.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Duration in milliseconds of a change between the plain and the chosen look.
constexpr int kLookChangeMs = 150;

} // namespace

JoinWizardRoleStep::JoinWizardRoleStep(std::optional<RoleUtilisateur> chosen,
                                       std::function<void(RoleUtilisateur)> onSelect, QWidget* parent)
    : QWidget(parent), m_chosen(chosen), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("etapeRole"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* listBox = new QWidget(scroll);
    auto* list = new QVBoxLayout(listBox);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(8);
    for (RoleUtilisateur role : allRoles()) {
        auto* line = new QFrame(listBox);
        line->setObjectName(QStringLiteral("roleLine"));
        line->setCursor(Qt::PointingHandCursor);
        line->setMinimumHeight(52);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(14);
        auto* dot = new QLabel(line);
        dot->setFixedSize(14, 14);
        // A radius of 7 on a 14 pixel square gives a full disc.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px; border: none;")
                               .arg(Theme::css(RoleBadge::colorOf(role))));
        row->addWidget(dot);
        auto* label = new PlainLabel(roleLabel(role), line);
        // styleLine() finds the label and the mark by these object names and uses the result
        // unchecked, so the names must stay the same in both places.
        label->setObjectName(QStringLiteral("roleLabel"));
        row->addWidget(label, 1);
        auto* mark = new QLabel(line);
        mark->setObjectName(QStringLiteral("roleMark"));
        mark->setFixedSize(22, 22);
        mark->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        row->addWidget(mark);
        // A plain QFrame has no click signal, so this widget watches its events. The labels inside
        // ignore mouse events, which then pass up to the line and reach the filter too.
        line->installEventFilter(this);
        // Must come before styleLine(), which looks the line up in this map.
        m_lines.insert(role, line);
        list->addWidget(line);
        // The first look is set directly at 0 or 1, so a role chosen beforehand appears without an
        // animation.
        m_progress.insert(role, m_chosen == role ? 1.0 : 0.0);
        styleLine(role, m_progress.value(role));
    }
    list->addStretch(1);
    scroll->setWidget(listBox);
}

// Moving from role A to role B fades A towards 0 and B towards 1 at the same time. Passing nullopt
// fades the old line alone, and with no earlier choice just the new line moves.
void JoinWizardRoleStep::setChosen(std::optional<RoleUtilisateur> chosen)
{
    const std::optional<RoleUtilisateur> before = m_chosen;
    // Assigned before the animations are made, because animateLine() reads m_chosen to pick the
    // end value.
    m_chosen = chosen;
    if (before && before != chosen)
        animateLine(*before);
    if (chosen)
        animateLine(*chosen);
}

void JoinWizardRoleStep::animateLine(RoleUtilisateur role)
{
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kLookChangeMs);
    // Starts from the stored progress, not from a fixed 0 or 1: a line at 0.6 that loses the
    // choice runs from 0.6 to 0.
    animation->setStartValue(m_progress.value(role));
    animation->setEndValue(m_chosen == role ? 1.0 : 0.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, role](const QVariant& value) {
        m_progress.insert(role, value.toReal());
        styleLine(role, value.toReal());
    });
    // The animation deletes itself once it has finished, so no pointer to it is kept.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Border and background follow the progress gradually. Bold text, text colour and check mark
// follow m_chosen, so they switch on the first redraw after a change.
void JoinWizardRoleStep::styleLine(RoleUtilisateur role, qreal progress)
{
    QFrame* line = m_lines.value(role);
    const bool chosen = m_chosen == role;
    const QColor color = RoleBadge::colorOf(role);
    const ColorScheme& colors = Theme::colors();
    // The chosen background is the role's colour at 8 % over the surface.
    const QColor chosenBackground = Theme::blend(colors.surface, color, 0.08);
    // A border width cannot fade in whole pixels, so it jumps halfway: 1px at progress 0.49, 2px
    // at 0.5.
    line->setStyleSheet(QStringLiteral("QFrame#roleLine { border: %1px solid %2; border-radius: 12px; background: %3; }")
                            .arg(progress >= 0.5 ? 2 : 1)
                            .arg(Theme::css(Theme::blend(colors.outlineVariant, color, progress)),
                                 Theme::css(Theme::blend(colors.surface, chosenBackground, progress))));
    auto* label = line->findChild<QLabel*>(QStringLiteral("roleLabel"));
    QFont font = Theme::bodyLarge();
    font.setBold(chosen);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent; color: %1;")
                             .arg(Theme::css(chosen ? color : colors.onSurface)));
    auto* mark = line->findChild<QLabel*>(QStringLiteral("roleMark"));
    if (chosen)
        mark->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::check, color, 22));
    else
        mark->clear();
}

// Compares the watched object with each line to find its role. A handled release is consumed;
// without a callback it goes on to the base class.
bool JoinWizardRoleStep::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it) {
            if (it.value() == watched && m_onSelect) {
                m_onSelect(it.key());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
