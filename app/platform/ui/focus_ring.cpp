#include "platform/ui/focus_ring.h"

#include "platform/ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kDropDownRadius = 4;

// Gives each drop-down its ring as it is first dressed.
class DropDownRings : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* box = qobject_cast<QComboBox*>(watched))
                FocusRing::attach(box, kDropDownRadius);
        return false;
    }
};

} // namespace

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
    return target ? target->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FocusRing::installOnDropDowns(QApplication& application)
{
    static QPointer<DropDownRings> installed;
    if (installed)
        return;
    installed = new DropDownRings(&application);
    application.installEventFilter(installed);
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
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow()
{
    setGeometry(m_target->rect());
    const bool shown = m_target->hasFocus();
    if (shown)
        raise();
    setVisible(shown);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::colors().primary, thickness);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = thickness / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
}
