/*
 * Lays out a titled box with one line per count, the label on the left and the number on the
 * right. The constructor names each number label after its caption, and valueOf uses that name to
 * find it again. The counts are copied into text once, so new counts need a new card.
 */
#include "pages/new_school/summary_card.h"

#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

NouvelleEcoleSummaryCard::NouvelleEcoleSummaryCard(int sections, int classes, int salles, QWidget* parent)
    : QFrame(parent)
{
    const ColorScheme& colors = Theme::colors();
    setObjectName(QStringLiteral("summaryCard"));
    setStyleSheet(QStringLiteral("QFrame#summaryCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "QLabel { background: transparent; border: none; }")
                      .arg(Theme::css(colors.surface), Theme::css(colors.outlineVariant)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Configuration"), this);
    QFont titleFont = Theme::labelLarge();
    titleFont.setWeight(QFont::ExtraBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.primary)));
    column->addWidget(title);
    column->addSpacing(10);
    // The captions serve both as visible text and as part of the object names, so changing one
    // also changes what valueOf must be given.
    const QList<std::pair<QString, int>> rows{
        {QStringLiteral("Sections"), sections}, {QStringLiteral("Classes"), classes}, {QStringLiteral("Salles"), salles}};
    for (const auto& [label, value] : rows) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 4, 0, 4);
        // The stretch goes to the caption, which pushes the number to the right edge.
        line->addWidget(new QLabel(label, this), 1);
        auto* number = new QLabel(QString::number(value), this);
        number->setObjectName(QStringLiteral("summary_") + label);
        QFont numberFont = Theme::titleMedium();
        numberFont.setWeight(QFont::ExtraBold);
        number->setFont(numberFont);
        line->addWidget(number);
        column->addLayout(line);
    }
}

QString NouvelleEcoleSummaryCard::valueOf(const QString& label) const
{
    // With 4 classes, "Classes" finds the label named "summary_Classes" and gives "4". The match
    // is exact and case-sensitive; an unknown caption gives a null string.
    const auto* number = findChild<QLabel*>(QStringLiteral("summary_") + label);
    return number ? number->text() : QString();
}
