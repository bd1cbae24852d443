/*
 * Builds nested layouts once, in the constructor: a canvas that fills the scroll area, stretches
 * that centre the card both ways, and a padded column inside the card for the caller's content.
 */
#include "platform/ui/scrolling_card.h"

#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ScrollingCard::ScrollingCard(int maxWidth, QWidget* parent)
    : QScrollArea(parent), m_card(new QWidget), m_column(new QVBoxLayout(m_card))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(canvas);
    rows->setContentsMargins(16, 16, 16, 16);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    // With stretches of 1, 100 and 1 the card takes nearly the whole width until it reaches
    // maxWidth; the room beyond that is shared by the two sides.
    centre->addWidget(m_card, 100);
    centre->addStretch(1);
    rows->addStretch(1);
    rows->addLayout(centre);
    rows->addStretch(1);
    m_card->setObjectName(QStringLiteral("card"));
    m_card->setMaximumWidth(maxWidth);
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#card { background: %1; border-radius: 12px; }")
                              .arg(Theme::css(Theme::colors().surfaceContainerLow)));
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(16);
    setWidget(canvas);
    viewport()->setAutoFillBackground(false);
}
