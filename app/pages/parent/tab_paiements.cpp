/*
 * Shows payments as a summary block of two totals above a scrolling list with one row per payment.
 * The constructor stores the payments first, because _buildTotaux reads them from m_paiements,
 * then fills the list in the order given. Status text is compared exactly with two constants, and
 * that comparison drives the totals, the colours and the icons. A payment with another status
 * still gets a row but counts in neither total.
 */
#include "pages/parent/tab_paiements.h"

#include "pages/parent/nombre_texte.h"
#include "pages/parent/parent_colors.h"
#include "pages/parent/stat_card.h"
#include "pages/parent/status_chip.h"
#include "pages/parent/tab_list.h"
#include "pages/parent/tab_row.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

namespace {

const QString kPaye = QStringLiteral("payé");
const QString kEnAttente = QStringLiteral("en attente");

// In the order the payments first show them; "USD" when there is no payment.
QStringList devisesOf(const QList<PaiementEleveItem>& paiements)
{
    QStringList devises;
    for (const PaiementEleveItem& paiement : paiements)
        if (!devises.contains(paiement.devise))
            devises << paiement.devise;
    // The fallback gives totalText one line even for an empty list, so both cards show a zero
    // amount instead of no text.
    return devises.isEmpty() ? QStringList{QStringLiteral("USD")} : devises;
}

// Adds up the amounts whose status and currency both match exactly; when none match the result is
// 0.
double totalOf(const QList<PaiementEleveItem>& paiements, const QString& statut, const QString& devise)
{
    double total = 0;
    for (const PaiementEleveItem& paiement : paiements)
        if (paiement.statut == statut && paiement.devise == devise)
            total += paiement.montant;
    return total;
}

// One line per currency: amounts in different currencies are never added together.
QString totalText(const QList<PaiementEleveItem>& paiements, const QString& statut)
{
    QStringList lines;
    // Currencies are taken from the whole list, not just from payments of this status, so both
    // cards show the same currencies in the same order. With 50 USD paid and 20 EUR pending, the
    // paid card has a line for 50 USD and then one for 0 EUR.
    for (const QString& devise : devisesOf(paiements))
        lines << NombreTexte::reel(totalOf(paiements, statut, devise)) + QLatin1Char(' ') + devise;
    return lines.join(QLatin1Char('\n'));
}

// A missing date can arrive as an empty string or as a dash; both give a lone dash without the
// prefix.
QString sousTitre(const QString& date)
{
    if (date.isEmpty() || date == QStringLiteral("—"))
        return QStringLiteral("—");
    return QStringLiteral("Payé le ") + date;
}

} // namespace

TabPaiements::TabPaiements(QList<PaiementEleveItem> paiements, QWidget* parent)
    : QWidget(parent), m_paiements(std::move(paiements))
{
    setObjectName(QStringLiteral("tabPaiements"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildTotaux());
    m_list = new TabList;
    for (const PaiementEleveItem& paiement : m_paiements) {
        const QColor couleur = _couleurStatut(paiement.statut);
        auto* montant = new PlainLabel(NombreTexte::fixe(paiement.montant, 2) + QLatin1Char(' ') + paiement.devise);
        montant->setObjectName(QStringLiteral("rowValue"));
        QFont bold = Theme::bodyLarge();
        bold.setBold(true);
        montant->setFont(bold);
        // The value label and the chip are created without a parent because TabRow puts them in
        // its layout, which makes them its children.
        m_list->addRow(new TabRow({MaterialIcon::pixmap(_iconeStatut(paiement.statut), couleur, 20), couleur,
                                   paiement.libelle, sousTitre(paiement.date), montant,
                                   new StatusChip(paiement.statut, couleur)}));
    }
    column->addWidget(m_list, 1);
}

// Needs m_paiements to be set already, and fills m_totalPaye and m_totalEnAttente on the way. The
// outer holder exists to give the coloured block its margins.
QWidget* TabPaiements::_buildTotaux()
{
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(16, 16, 16, 8);
    auto* block = new QFrame;
    block->setObjectName(QStringLiteral("totauxPaiements"));
    // Selecting by object name keeps the background and radius off the frames nested in the block,
    // such as the separator.
    block->setStyleSheet(QStringLiteral("QFrame#totauxPaiements { background: %1; border-radius: 12px; }")
                             .arg(Theme::css(Theme::colors().primaryContainer)));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(16, 12, 16, 12);
    m_totalPaye = new StatCard(QStringLiteral("Payé"), totalText(m_paiements, kPaye), ParentColors::payeTotal(),
                               MaterialIcon::pixmap(MaterialIcon::Kind::checkCircle, ParentColors::payeTotal(), 24));
    m_totalEnAttente =
        new StatCard(QStringLiteral("En attente"), totalText(m_paiements, kEnAttente), ParentColors::orange(),
                     MaterialIcon::pixmap(MaterialIcon::Kind::hourglassEmpty, ParentColors::orange(), 24));
    auto* line = new QFrame;
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(Theme::colors().outlineVariant)));
    row->addWidget(m_totalPaye, 1);
    row->addWidget(line);
    row->addWidget(m_totalEnAttente, 1);
    margins->addWidget(block);
    return holder;
}

// The row's icon, circle and chip share this colour. A status that is neither constant gets the
// neutral outline colour.
QColor TabPaiements::_couleurStatut(const QString& statut)
{
    if (statut == kPaye)
        return ParentColors::payeLigne();
    if (statut == kEnAttente)
        return ParentColors::orange();
    return Theme::colors().outline;
}

// Tests the same statuses as _couleurStatut, so a new status has to be handled in both.
MaterialIcon::Kind TabPaiements::_iconeStatut(const QString& statut)
{
    if (statut == kPaye)
        return MaterialIcon::Kind::checkCircle;
    if (statut == kEnAttente)
        return MaterialIcon::Kind::hourglassEmpty;
    return MaterialIcon::Kind::block;
}
