#include "platform/ui/field_reveal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QWidget>

void FieldReveal::reveal(QWidget* field, QWidget* input)
{
    if (!field)
        return;
    // A step just brought to the front has not been laid out yet: its field would be scrolled
    // to where it stood before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* holder = field->parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(holder); scroll && scroll->widget()
                                                               && scroll->widget()->isAncestorOf(field)) {
            scroll->ensureWidgetVisible(field, 0, 48);
            break;
        }
    }
    if (input)
        input->setFocus(Qt::OtherFocusReason);
}
