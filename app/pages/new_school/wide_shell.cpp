/*
 * Arranges the wizard's wide page as a row: progress panel, vertical rule, then a bordered card.
 * The card stacks the header of the current step, the step view and the action bar, with thin
 * rules between them. The caller builds the step view and the action bar; this constructor
 * reparents both into the card. The header is written once from progress.etape, so moving to
 * another step needs a new shell.
 */
#include "pages/new_school/wide_shell.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"
#include "pages/new_school/progress_panel.h"
#include "pages/new_school/step_info.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Makes a rule one pixel thick: a horizontal one has its height fixed, any other shape its width,
// and the layout stretches the free direction.
QFrame* divider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setStyleSheet(QStringLiteral("color: %1; background: %1; border: none;").arg(Theme::css(Theme::colors().outlineVariant)));
    if (shape == QFrame::HLine)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

} // namespace

NouvelleEcoleWideShell::NouvelleEcoleWideShell(const NouvelleEcoleProgress& progress, QWidget* actionBar,
                                               QWidget* stepView, QWidget* parent)
    : QWidget(parent)
{
    const ColorScheme& colors = Theme::colors();
    setObjectName(QStringLiteral("wideShell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new NouvelleEcoleProgressPanel(progress, this));
    row->addWidget(divider(QFrame::VLine, this));

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(24, 24, 24, 24);
    auto* card = new QFrame(side);
    card->setObjectName(QStringLiteral("stepCard"));
    card->setStyleSheet(QStringLiteral("QFrame#stepCard { border: 1px solid %1; border-radius: 14px; background: %2; }")
                            .arg(Theme::css(colors.outlineVariant), Theme::css(colors.surface)));
    auto* cardColumn = new QVBoxLayout(card);
    // The one pixel margin keeps the rules and the step view from covering the card's border.
    cardColumn->setContentsMargins(1, 1, 1, 1);
    cardColumn->setSpacing(0);

    // value() returns a copy, which the const reference keeps alive to the end of the constructor.
    // An index outside the list gives empty texts instead of reading out of bounds.
    const NouvelleEcoleStepInfo& step = NouvelleEcoleStepInfo::all().value(progress.etape);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 24, 16);
    header->setSpacing(14);
    auto* badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("stepHeaderBadge"));
    badge->setPixmap(MaterialIcon::pixmap(step.icone, colors.onPrimaryContainer, 22));
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    // The 22 pixel radius is half of the 44 pixel side, which gives a circle.
    badge->setStyleSheet(QStringLiteral("border-radius: 22px; background: %1; color: %2; font-weight: bold; font-size: 18px;")
                             .arg(Theme::css(colors.primaryContainer), Theme::css(colors.onPrimaryContainer)));
    header->addWidget(badge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(step.titre, card);
    title->setObjectName(QStringLiteral("stepTitle"));
    QFont titleFont = Theme::titleLarge();
    titleFont.setWeight(QFont::ExtraBold);
    title->setFont(titleFont);
    auto* subtitle = new QLabel(step.sousTitre, card);
    subtitle->setFont(Theme::bodyMedium());
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    cardColumn->addLayout(header);
    cardColumn->addWidget(divider(QFrame::HLine, card));
    // From here the card owns the step view, and below also the action bar, and deletes them with
    // itself unless they are moved out first. Neither may be null.
    stepView->setParent(card);
    // The only stretch in the column, so the step view takes all the spare height while the header
    // and action bar keep theirs.
    cardColumn->addWidget(stepView, 1);
    cardColumn->addWidget(divider(QFrame::HLine, card));
    actionBar->setParent(card);
    cardColumn->addWidget(actionBar);
    sideLayout->addWidget(card);
    row->addWidget(side, 1);
}
