/*
 * Lays out one fee as a card, from top to bottom: an icon with the optional edit button, the name,
 * then the cost pushed down by a stretch. The card keeps its own copy of the row, which feeds the
 * labels and is what the edit callback receives. The cost's wording comes from coutText, while its
 * weight and colour are chosen in the constructor.
 */
#include "pages/school/frais_card.h"

#include "platform/ui/elided_label.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

FraisCard::FraisCard(SqlRow frais, bool estGestionnaire, std::function<void(const SqlRow&)> onModifier, QWidget* parent)
    : QFrame(parent), m_frais(std::move(frais))
{
    setObjectName(QStringLiteral("fraisCard"));
    const ColorScheme& colors = Theme::colors();
    // The id selector keeps the border and radius on the card itself; a bare rule would also reach
    // the child widgets.
    setStyleSheet(QStringLiteral("#fraisCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(Theme::css(colors.surface), Theme::css(colors.outlineVariant)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 12, 14);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::receipt, colors.onPrimaryContainer, 18));
    // A radius of 16 is half the 32-pixel side, which makes the background a circle.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px; border: none;")
                            .arg(Theme::css(colors.primaryContainer)));
    top->addWidget(icon);
    top->addStretch(1);
    // For anyone but a manager no button is made and modifierButton() stays null.
    if (estGestionnaire) {
        m_modifier = new QToolButton(this);
        m_modifier->setObjectName(QStringLiteral("modifierFraisButton"));
        m_modifier->setToolTip(QStringLiteral("Modifier"));
        m_modifier->setIcon(MaterialIcon::icon(MaterialIcon::Kind::edit, colors.onSurfaceVariant, 20));
        m_modifier->setIconSize(QSize(20, 20));
        m_modifier->setFixedSize(36, 36);
        m_modifier->setCursor(Qt::PointingHandCursor);
        m_modifier->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; background: transparent; }"
                                                 "QToolButton:hover { background: %1; }")
                                      .arg(Theme::css(colors.surfaceContainerHigh)));
        // The callback gets a reference to the card's own row, valid only as long as the card
        // lives.
        connect(m_modifier, &QToolButton::clicked, this, [this, onModifier] {
            if (onModifier)
                onModifier(m_frais);
        });
        top->addWidget(m_modifier);
    }
    column->addLayout(top);
    QFont nameFont = Theme::titleMedium();
    nameFont.setWeight(QFont::Bold);
    auto* name = new ElidedLabel(m_frais.textOr(QStringLiteral("nom")), 2, this);
    name->setObjectName(QStringLiteral("fraisNom"));
    name->setFont(nameFont);
    // Two lines are reserved even when the name fills one: a line spacing of 20 gives a height of
    // 42.
    name->setFixedHeight(QFontMetrics(nameFont).lineSpacing() * 2 + 2);
    name->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    column->addWidget(name);
    column->addStretch(1);
    // Looks at the same column as coutText, so that the muted style goes with the missing-cost
    // text. A cost of 0 is not null and is shown bold as "0".
    const bool sansCout = m_frais.isNull(QStringLiteral("cout"));
    auto* cout = new ElidedLabel(coutText(m_frais), 1, this);
    cout->setObjectName(QStringLiteral("fraisCout"));
    QFont coutFont = Theme::bodyLarge();
    coutFont.setWeight(sansCout ? QFont::Normal : QFont::Bold);
    cout->setFont(coutFont);
    cout->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;")
                            .arg(Theme::css(sansCout ? colors.onSurfaceVariant : colors.primary)));
    column->addWidget(cout);
}

QString FraisCard::coutText(const SqlRow& frais)
{
    const std::optional<double> cout = frais.real(QStringLiteral("cout"));
    if (!cout)
        return QStringLiteral("Coût non défini");
    // Drops the fraction without rounding: 1500.9 gives "1500" and -2.7 gives "-2".
    const QString amount = QString::number(static_cast<qint64>(std::trunc(*cout)));
    const std::optional<QString> sigle = frais.text(QStringLiteral("sigle_monnaie"));
    // A null and an empty currency are treated alike, so the amount never ends in a stray blank.
    if (sigle && !sigle->isEmpty())
        return amount + QLatin1Char(' ') + *sigle;
    return amount;
}
