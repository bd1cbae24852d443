#pragma once

#include "platform/ui/plain_label.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// What stands in place of a list's or a page's content while it loads, after it failed or when
// it is empty: a ring or a text centred in the room left, and the swap of one for the next.
class StateFrame : public QWidget {
    Q_OBJECT

public:
    struct Placement {
        std::optional<QMargins> margins;  // the layout's own when none
        int stretchBelow = 1;             // more than 1 holds the child above the middle
        bool expanding = false;           // takes all the room it is offered
        bool wrappingTextFullWidth = false;  // a wrapping text takes the whole width and centres its lines

        // The whole page, 24 around the child.
        static Placement filling() { return {QMargins(24, 24, 24, 24), 1, true, true}; }
    };

    struct TextLook {
        QString objectName;
        std::optional<QFont> font;
        std::optional<QColor> color;
        Qt::Alignment alignment = Qt::AlignCenter;
        bool wrap = true;
        int margin = 0;
    };

    explicit StateFrame(QWidget* child, QWidget* parent = nullptr);
    StateFrame(QWidget* child, Placement placement, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

    // The ring in the primary colour, named "loadingView".
    static StateFrame* loading();
    static StateFrame* loading(int size, qreal thickness, Placement placement, QWidget* parent = nullptr);
    // A centred text (an empty list, a failure), shown as typed.
    static PlainLabel* text(const QString& text, const TextLook& look, QWidget* parent = nullptr);
    // A list's text in the muted colour with 24 around it (an empty list, a search that keeps
    // nothing, a missing choice), named "centeredMessage".
    static PlainLabel* message(const QString& text, QWidget* parent = nullptr);
    // A load's failure in the failure colour with 24 around it, named "failureMessage": where
    // the list would be, so that it never reads as an empty one.
    static PlainLabel* failure(const QString& text, QWidget* parent = nullptr);
    // Puts `frame` in `host` (with that stretch) in place of `current`, which is out of sight at
    // once and deleted later (the caller may be one of its own slots); the focus it held stays
    // with host's widget.
    static void replace(QVBoxLayout* host, QPointer<QWidget>& current, QWidget* frame, int stretch = 0);

private:
    QWidget* m_child;
};
