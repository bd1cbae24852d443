/*
 * Lays out a tab's title, its search field and any widgets added behind them in one row, and
 * paints the band they stand on. Typing and clearing both pass through the field's textChanged,
 * which updates the clear button and then emits searchChanged, so the owner has one signal to
 * follow.
 */
#include "pages/school/tab_header.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

TabHeader::TabHeader(const QString& title, const QString& hint, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabHeader"));
    const ColorScheme& colors = Theme::colors();
    m_row = new QHBoxLayout(this);
    // The bottom margin has one pixel more than the top for the line paintEvent draws there.
    m_row->setContentsMargins(16, 10, 16, 11);
    m_row->setSpacing(12);
    auto* titleLabel = new PlainLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("tabTitle"));
    QFont font = Theme::titleMedium();
    font.setWeight(QFont::Bold);
    titleLabel->setFont(font);
    m_row->addWidget(titleLabel);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("rechercheField"));
    m_search->setPlaceholderText(hint);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 12px; padding: 6px 8px; background: %1; }"
                                           "QLineEdit:focus { padding: 5px 7px; }")
                                .arg(Theme::css(colors.surface)));
    m_search->addAction(MaterialIcon::icon(MaterialIcon::Kind::search, colors.onSurfaceVariant, 20),
                        QLineEdit::LeadingPosition);
    m_clear = m_search->addAction(MaterialIcon::icon(MaterialIcon::Kind::clear, colors.onSurfaceVariant, 20),
                                  QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("effacerRecherche"));
    m_clear->setToolTip(QStringLiteral("Effacer la recherche"));
    // Set by hand, since textChanged does not fire for a field that starts empty.
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT searchChanged(text);
    });
    // The stretch gives the field the spare width and pushes added widgets to the right edge.
    m_row->addWidget(m_search, 1);
}

void TabHeader::addTrailing(QWidget* widget)
{
    // Widgets stand in the order of the calls.
    m_row->addWidget(widget);
}

void TabHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::colors().surfaceContainerLowest);
    // Drawn after the background, which would cover it: at a height of 50 it fills row 49.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::colors().outlineVariant);
}
