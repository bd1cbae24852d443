/*
 * Builds a fixed-width scrolling column from one snapshot of the wizard's progress: the names, the
 * step tiles, then the counts. Just the two name labels are kept as members, so showNames() can
 * follow typing without a rebuild. The current step and the counts are read once in the
 * constructor, so showing new ones takes a new panel.
 */
#include "pages/new_school/progress_panel.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"
#include "pages/new_school/step_info.h"
#include "pages/new_school/step_tile.h"
#include "pages/new_school/summary_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

NouvelleEcoleProgressPanel::NouvelleEcoleProgressPanel(const NouvelleEcoleProgress& progress, QWidget* parent)
    : QScrollArea(parent)
{
    const ColorScheme& colors = Theme::colors();
    setObjectName(QStringLiteral("progressPanel"));
    setFixedWidth(320);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() at the end takes ownership of it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("progressContent"));
    // The selector limits the background to this widget, so the labels and cards inside do not
    // inherit it; it works through the object name set just above.
    content->setStyleSheet(QStringLiteral("QWidget#progressContent { background: %1; }").arg(Theme::css(colors.surfaceContainerLow)));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 20, 18, 24);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new QLabel(content);
    badge->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::school, colors.onPrimary, 26));
    badge->setFixedSize(50, 50);
    badge->setAlignment(Qt::AlignCenter);
    // A radius of 25 on a 50 by 50 label makes the badge a circle.
    badge->setStyleSheet(QStringLiteral("border-radius: 25px; background: %1; color: %2; font-weight: bold; font-size: 20px;")
                             .arg(Theme::css(colors.primary), Theme::css(colors.onPrimary)));
    header->addWidget(badge);
    auto* names = new QVBoxLayout;
    auto* nom = new QLabel(content);
    nom->setObjectName(QStringLiteral("panelNom"));
    // The name is typed by the user, so markup such as <b> must appear as typed rather than be
    // rendered.
    nom->setTextFormat(Qt::PlainText);
    nom->setWordWrap(true);
    QFont nomFont = Theme::titleMedium();
    nomFont.setWeight(QFont::ExtraBold);
    nom->setFont(nomFont);
    auto* sigle = new QLabel(content);
    sigle->setObjectName(QStringLiteral("panelSigle"));
    sigle->setTextFormat(Qt::PlainText);
    sigle->setFont(Theme::bodySmall());
    sigle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    names->addWidget(nom);
    names->addWidget(sigle);
    // Both pointers must be set before showNames(), which writes through them unchecked.
    m_nom = nom;
    m_sigle = sigle;
    showNames(progress.nom, progress.sigle);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(24);

    const QList<NouvelleEcoleStepInfo>& steps = NouvelleEcoleStepInfo::all();
    for (int i = 0; i < steps.size(); ++i) {
        // With etape 1, the third argument is true for tile 1 alone and the fourth for tile 0
        // alone; tile 2 gets false for both.
        column->addWidget(new NouvelleEcoleStepTile(steps[i], i, i == progress.etape, i < progress.etape, content));
        column->addSpacing(10);
    }
    column->addSpacing(24);
    column->addWidget(new NouvelleEcoleSummaryCard(progress.sections, progress.classes, progress.salles, content));
    // Takes up the spare height, so the blocks stay together at the top of a tall window.
    column->addStretch();
    setWidget(content);
}

void NouvelleEcoleProgressPanel::showNames(const QString& nom, const QString& sigle)
{
    // Tests for empty text only, so the caller has to trim: a name made of spaces would count as a
    // name and leave the line looking blank.
    m_nom->setText(nom.isEmpty() ? QStringLiteral("École à enregistrer") : nom);
    m_sigle->setText(sigle.isEmpty() ? QStringLiteral("Nouveau dossier") : sigle);
}
