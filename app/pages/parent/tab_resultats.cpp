/*
 * Pairs evaluations with one child's marks and shows their total, a percentage and one row per
 * pair. _paires runs in the initializer list, and the rest of the construction works from its
 * result. With no pairs, only an icon and a message are shown. A missing mark counts as zero in
 * the rows and in the total, while the maximum of its evaluation still counts in full.
 */
#include "pages/parent/tab_resultats.h"

#include "pages/parent/nombre_texte.h"
#include "pages/parent/parent_colors.h"
#include "pages/parent/ratio_bar.h"
#include "pages/parent/status_chip.h"
#include "pages/parent/tab_list.h"
#include "pages/parent/tab_row.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Gives the mark as a fraction of the maximum: 12 out of 20 is 0.6. A maximum of zero or less
// gives 0 instead of a division by zero, and so does a missing mark.
double ratioOf(const TabResultats::Paire& paire)
{
    if (paire.eval.maximum <= 0)
        return 0;
    return paire.cote.value_or(0) / paire.eval.maximum;
}

QString sousTitre(const EvaluationItem& eval)
{
    return eval.typeNom + QStringLiteral("  ·  ") + (eval.date.isEmpty() ? QStringLiteral("—") : eval.date);
}

// Uses the cut-offs of _couleurRatio on a scale of 0 to 100. Its green is payeTotal, whereas the
// rows use payeLigne, so the two functions aren't interchangeable.
QColor couleurPourcentage(double pourcentage)
{
    if (pourcentage >= 60)
        return ParentColors::payeTotal();
    if (pourcentage >= 50)
        return ParentColors::orange();
    return ParentColors::rouge();
}

} // namespace

TabResultats::TabResultats(QList<EvaluationItem> evaluations, QString nomComplet, QWidget* parent)
    : QWidget(parent), m_paires(_paires(evaluations, nomComplet))
{
    setObjectName(QStringLiteral("tabResultats"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Returning here leaves m_list null as well as m_total and m_pourcentage, so users of those
    // accessors must check for null.
    if (m_paires.isEmpty()) {
        column->addWidget(_buildVide(), 1);
        return;
    }
    column->addWidget(_buildTotal());
    m_list = new TabList;
    for (const Paire& paire : m_paires) {
        // Computed once per row, so that the icon, the value and the bar agree on ratio and
        // colour.
        const double ratio = ratioOf(paire);
        const QColor couleur = _couleurRatio(ratio);
        auto* value = new PlainLabel(NombreTexte::fixe(paire.cote.value_or(0), 1) + QStringLiteral(" / ") +
                                     NombreTexte::fixe(paire.eval.maximum, 0));
        value->setObjectName(QStringLiteral("rowValue"));
        QFont bold = Theme::bodyLarge();
        bold.setBold(true);
        value->setFont(bold);
        value->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(couleur)));
        m_list->addRow(new TabRow({MaterialIcon::pixmap(MaterialIcon::Kind::grade, couleur, 20), couleur,
                                   paire.eval.matiere, sousTitre(paire.eval), value, new RatioBar(ratio, couleur)}));
    }
    column->addWidget(m_list, 1);
}

// Keeps the order of the evaluations. The name must equal a key of cotes exactly; an evaluation
// without that key is left out, while one that has the key but no mark is kept with an empty cote.
QList<TabResultats::Paire> TabResultats::_paires(const QList<EvaluationItem>& evaluations, const QString& nomComplet)
{
    QList<Paire> paires;
    for (const EvaluationItem& eval : evaluations) {
        for (const auto& [cle, cote] : eval.cotes) {
            if (cle == nomComplet) {
                paires.append({cote, eval});
                // Stopping at the first match gives at most one pair per evaluation, even if the
                // name appears twice in it.
                break;
            }
        }
    }
    return paires;
}

// The lower bounds are inclusive: 10 out of 20 is 0.5 and gives orange.
QColor TabResultats::_couleurRatio(double ratio)
{
    if (ratio >= 0.6)
        return ParentColors::payeLigne();
    if (ratio >= 0.5)
        return ParentColors::orange();
    return ParentColors::rouge();
}

// The stretches above and below the icon and text keep them centred in the height of the tab.
QWidget* TabResultats::_buildVide()
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("resultatsVides"));
    auto* column = new QVBoxLayout(holder);
    column->addStretch(1);
    const QColor dimmed = Theme::colors().onSurfaceVariant;
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::grade, ParentColors::teinte(dimmed, 110), 64));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new PlainLabel(QStringLiteral("Aucun résultat disponible"));
    text->setObjectName(QStringLiteral("resultatsVidesTexte"));
    text->setFont(Theme::bodyLarge());
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(dimmed)));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

// Adds up raw marks and maxima, so an evaluation with a larger maximum weighs more. Marks of 8 out
// of 10 and 10 out of 40 give 18 out of 50, that is 36 %, not the 52.5 % that averaging the two
// percentages would give.
QWidget* TabResultats::_buildTotal()
{
    double obtenu = 0;
    double maximum = 0;
    for (const Paire& paire : m_paires) {
        obtenu += paire.cote.value_or(0);
        maximum += paire.eval.maximum;
    }
    // The test avoids dividing by zero when the maxima add up to nothing; the percentage is then
    // 0.
    const double pourcentage = maximum > 0 ? obtenu / maximum * 100 : 0;
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(16, 16, 16, 8);
    auto* block = new QFrame;
    block->setObjectName(QStringLiteral("totalResultats"));
    block->setStyleSheet(QStringLiteral("QFrame#totalResultats { background: %1; border-radius: 12px; }")
                             .arg(Theme::css(Theme::colors().primaryContainer)));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(16, 12, 16, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* caption = new PlainLabel(QStringLiteral("Total"));
    caption->setFont(Theme::bodySmall());
    texts->addWidget(caption);
    m_total = new PlainLabel(NombreTexte::fixe(obtenu, 1) + QStringLiteral(" / ") + NombreTexte::fixe(maximum, 0));
    m_total->setObjectName(QStringLiteral("totalValue"));
    QFont large = Theme::headlineSmall();
    large.setBold(true);
    m_total->setFont(large);
    texts->addWidget(m_total);
    row->addLayout(texts, 1);
    m_pourcentage = new StatusChip(NombreTexte::fixe(pourcentage, 1) + QStringLiteral(" %"), couleurPourcentage(pourcentage));
    m_pourcentage->setObjectName(QStringLiteral("pourcentage"));
    QFont chip = Theme::labelLarge();
    chip.setBold(true);
    m_pourcentage->setFont(chip);
    row->addWidget(m_pourcentage, 0, Qt::AlignVCenter);
    margins->addWidget(block);
    return holder;
}
