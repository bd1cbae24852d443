/*
 * Draws a focus ring as a transparent child laid over its target. The filter from controlsFilter
 * attaches one when a combo box, push button or tool button receives FocusIn; other widgets get
 * theirs through a direct call to attach. From then on the ring filters its target's events
 * itself, and follow() matches its size and visibility to the target. Painting goes through the
 * static draw, which works on any area and needs no ring object.
 */
#include "platform/ui/focus_ring.h"

#include "platform/ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kDropDownRadius = 4;
// The corners of a tool button the toolkit draws itself.
constexpr int kPlainButtonRadius = 4;
constexpr const char* kShowsFocusItself = "showsFocusItself";

// Gives each drop-down and button its ring when it first takes the keyboard: most buttons never
// do (those of cards in long grids, a field's clear button), and they are spared the ring.
class ControlRings : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The mark is read only here, as focus arrives, so showsFocusItself has to be called
        // before the control's first focus: a ring already attached stays.
        if (event->type() != QEvent::FocusIn || watched->property(kShowsFocusItself).toBool())
            return false;
        if (auto* box = qobject_cast<QComboBox*>(watched))
            FocusRing::attach(box, kDropDownRadius);
        else if (qobject_cast<QPushButton*>(watched) || qobject_cast<QToolButton*>(watched))
            FocusRing::attach(static_cast<QWidget*>(watched), FocusRing::followsStyle);
        return false;
    }
};

// The first corner radius of the widget's own style sheet (its plain state comes first), else
// the theme's for push buttons.
int styledRadius(const QWidget* widget)
{
    static const QRegularExpression corner(QStringLiteral(R"(border-radius\s*:\s*(\d+)\s*px)"));
    const QString sheet = widget->styleSheet();
    // A sheet with "border-radius: 6px" gives 6; one that states the radius in another unit does
    // not match and falls through to the default.
    if (!sheet.isEmpty())
        if (const QRegularExpressionMatch match = corner.match(sheet); match.hasMatch())
            return match.captured(1).toInt();
    return qobject_cast<const QPushButton*>(widget) ? Theme::buttonRadius : kPlainButtonRadius;
}

} // namespace

// The target is also the parent, so it owns the ring and m_target stays valid as long as the ring
// lives.
FocusRing::FocusRing(QWidget* target, int radius) : QWidget(target), m_target(target), m_radius(radius)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target->installEventFilter(this);
    follow();
}

FocusRing* FocusRing::attach(QWidget* target, int radius)
{
    if (FocusRing* ring = of(target))
        return ring;
    return new FocusRing(target, radius);
}

FocusRing* FocusRing::of(const QWidget* target)
{
    // Only direct children count, so the ring of a control nested inside target is not taken for
    // target's own.
    return target ? target->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QObject* FocusRing::controlsFilter(QObject* parent)
{
    return new ControlRings(parent);
}

void FocusRing::showsFocusItself(QWidget* control)
{
    control->setProperty(kShowsFocusItself, true);
}

int FocusRing::radius() const
{
    // Worked out anew at each call, so a changed style sheet shows at the next paint. A wanted
    // radius of 20 on a 100 by 24 widget becomes 12.
    const int wanted = m_radius == followsStyle ? styledRadius(m_target) : m_radius;
    return std::min(wanted, std::min(width(), height()) / 2);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            follow();
            break;
        default:
            break;
        }
    }
    // The base class answers false, so the target still receives the events watched here.
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow()
{
    setGeometry(m_target->rect());
    const bool shown = m_target->hasFocus();
    // Siblings added or raised since the last focus would otherwise cover the ring.
    if (shown)
        raise();
    setVisible(shown);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(painter, rect(), radius());
}

void FocusRing::draw(QPainter& painter, const QRect& area, int radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the pen's width (1) to keep the
    // whole stroke inside area.
    const QRectF edge = QRectF(area).adjusted(thickness / 2.0, thickness / 2.0, -thickness / 2.0, -thickness / 2.0);
    painter.setPen(QPen(Theme::colors().primary, thickness));
    painter.drawRoundedRect(edge, radius, radius);
    const qreal inset = thickness + innerThickness / 2.0;
    const QRectF inner = QRectF(area).adjusted(inset, inset, -inset, -inset);
    // The inner line starts where the ring ends, its centre 2.5 from the edge; a radius of 8
    // becomes 6 so that the curves stay parallel, and small radii stop at 0.
    const qreal innerRadius = std::max(0, radius - thickness);
    painter.setPen(QPen(Theme::colors().onPrimary, innerThickness));
    painter.drawRoundedRect(inner, innerRadius, innerRadius);
    painter.restore();
}
