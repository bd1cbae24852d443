/*
 * Builds the card of one class from a name and a list of rooms, and reports taps by signal without
 * changing the list. The chips are made once, in the constructor, so the owner updates its own
 * data and builds a new card to show the change.
 */
#include "pages/new_school/classe_card.h"

#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

NouvelleEcoleClasseCard::NouvelleEcoleClasseCard(const QString& nom, const QStringList& salles, QLineEdit* input,
                                                 QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("classeCard"));
    setStyleSheet(QStringLiteral("QFrame#classeCard { border: 1px solid %1; border-radius: 12px; }")
                      .arg(Theme::css(Theme::colors().outlineVariant)));
    auto* column = new QVBoxLayout(this);
    auto* name = new QLabel(nom, this);
    // A name containing something like "<b>" is shown as typed instead of being read as rich text.
    name->setTextFormat(Qt::PlainText);
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    column->addWidget(name);
    if (!salles.isEmpty()) {
        auto* chips = new QWidget(this);
        auto* flow = new FlowLayout(chips, 6, 4, 0);
        for (int i = 0; i < salles.size(); ++i) {
            auto* chip = new QToolButton(chips);
            chip->setObjectName(QStringLiteral("salleChip"));
            chip->setText(salles[i]);
            chip->setIcon(MaterialIcon::icon(MaterialIcon::Kind::clear, Theme::colors().onSurfaceVariant, 14));
            chip->setIconSize(QSize(14, 14));
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The button style puts the text after the icon; reversing the direction moves the
            // cross to the right of the room's name.
            chip->setLayoutDirection(Qt::RightToLeft);
            chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 2px 6px;"
                                               " background: %2; color: %3; }")
                                    .arg(Theme::css(Theme::colors().outlineVariant), Theme::css(Theme::colors().surfaceContainerLow),
                                         Theme::css(Theme::colors().onSurface)));
            // The index is copied into the handler, so rooms with equal names stay distinct. It
            // refers to the list as passed in: once room 1 of three is removed, the last chip
            // would still send 2, so the card must be rebuilt first.
            connect(chip, &QToolButton::clicked, this, [this, i] { Q_EMIT removeRequested(i); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (input) {
        // setParent hides a widget, hence the explicit show. It also makes the card the input's
        // owner, so deleting the card while it still holds the input would delete both.
        input->setParent(this);
        input->show();
        row->addWidget(input, 1);
    }
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("ajouterSalleButton"));
    add->setIcon(MaterialIcon::icon(MaterialIcon::Kind::add, Theme::colors().onPrimary, 20));
    add->setIconSize(QSize(20, 20));
    add->setFixedSize(40, 40);
    add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 20px; }")
                           .arg(Theme::css(Theme::colors().primary)));
    add->setToolTip(QStringLiteral("Ajouter la salle"));
    // The signal carries no text; the receiver has to read the room's name from the input itself.
    connect(add, &QToolButton::clicked, this, &NouvelleEcoleClasseCard::addRequested);
    row->addWidget(add);
    column->addLayout(row);
}
