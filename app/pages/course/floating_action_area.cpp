/*
 * Stacks one content widget, filling the whole area, under a button fixed to the bottom right
 * corner. Loading, text and rows are each built as a fresh widget and passed to setContent, which
 * replaces the previous one. No layout manages the two children: place computes their geometry
 * after each resize and each change of content.
 */
#include "pages/course/floating_action_area.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "widgets/state_frame.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 16;
// The loading ring and the texts stand a third of the way down.
const StateFrame::Placement kHigher{.stretchBelow = 2};

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::colors().outlineVariant)));
    return line;
}

} // namespace

FloatingActionArea::FloatingActionArea(const QString& buttonText, QWidget* parent)
    : QWidget(parent), m_button(new QPushButton(buttonText, this))
{
    const ColorScheme& c = Theme::colors();
    m_button->setObjectName(QStringLiteral("floatingAction"));
    m_button->setIcon(MaterialIcon::icon(MaterialIcon::Kind::add, c.onPrimaryContainer, 20));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px;"
                                           " padding: 14px 20px; }"
                                           "QPushButton:hover { background: %3; }"
                                           "QPushButton:disabled { background: %4; color: %5; }")
                                .arg(Theme::css(c.primaryContainer), Theme::css(c.onPrimaryContainer),
                                     Theme::css(c.primaryContainer.darker(106)), Theme::css(c.surfaceContainerHighest),
                                     Theme::css(c.onSurfaceVariant)));
    auto* shadow = new QGraphicsDropShadowEffect(m_button);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    m_button->setGraphicsEffect(shadow);
}

// Takes ownership of the content through the parent. It must not be the widget already in place,
// since that one is scheduled for deletion.
void FloatingActionArea::setContent(QWidget* content)
{
    if (m_content) {
        // Deletion waits for the event loop, so the old content is hidden at once to keep it from
        // showing meanwhile.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    content->setParent(this);
    // Changing a widget's parent hides it, so it has to be shown again.
    content->show();
    place();
    m_button->raise();
}

void FloatingActionArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void FloatingActionArea::place()
{
    if (m_content)
        m_content->setGeometry(rect());
    const QSize size = m_button->sizeHint();
    // In an area of 400 by 600, a button of 160 by 48 goes to x 224 and y 536, which keeps 16
    // pixels free on both sides.
    m_button->setGeometry(width() - kMargin - size.width(), height() - kMargin - size.height(), size.width(),
                          size.height());
    m_button->raise();
}

void FloatingActionArea::showLoading()
{
    setContent(StateFrame::loading(36, 3.5, kHigher));
}

// A failure differs from an empty list only by its colour.
void FloatingActionArea::showText(const QString& text, bool failure)
{
    const QColor& color = failure ? Theme::colors().error : Theme::colors().onSurfaceVariant;
    setContent(new StateFrame(
        StateFrame::text(text, {.objectName = QStringLiteral("listeVide"), .color = color,
                               .alignment = Qt::AlignLeft | Qt::AlignVCenter, .wrap = false}),
        kHigher));
}

void FloatingActionArea::showRows(const QList<QWidget*>& rows)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The room below the last row lets it scroll clear of the floating button.
    column->setContentsMargins(0, 0, 0, 88);
    column->setSpacing(0);
    for (int position = 0; position < rows.size(); ++position) {
        if (position > 0)
            column->addWidget(divider());
        column->addWidget(rows.at(position));
    }
    // Takes the spare height, so a few rows stay at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(content);
    setContent(scroll);
}
