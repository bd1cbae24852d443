/*
 * Draws one school as a card of fixed height and opens it on a tap. The constructor stacks a
 * picture band, a strip for a role awaiting approval, and a body with address, motto and footer.
 * The approval flag, read from the stored school, decides the border, the shadow, the strip, the
 * footer and what a tap does: ouvrir leads either to a page pushed on the navigator or to a dialog
 * about the pending request.
 */
#include "pages/schools/ecole_card.h"

#include "pages/parent/parent_ecole_page.h"
#include "pages/school/ecole_detail_page.h"
#include "pages/schools/ecole_image.h"
#include "pages/schools/info_row.h"
#include "pages/schools/pending_request_dialog.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/openable_card.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "platform/ui/two_line_elider.h"
#include "platform/ui/unawaited_task.h"
#include "widgets/role_badge.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QColor kPendingOrange(0xEF, 0x6C, 0x00);

} // namespace

EcoleCard::EcoleCard(EcoleAvecRole ecole, QWidget* parent) : QFrame(parent), m_ecole(std::move(ecole))
{
    setObjectName(QStringLiteral("ecoleCard"));
    // Cards keep the same height with or without the pending strip; the body absorbs the
    // difference.
    setFixedHeight(cardHeight);
    // Columns share the width evenly, whatever the texts inside.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    OpenableCard::enable(this, 12, [this] { ouvrir(); });
    const ColorScheme& colors = Theme::colors();
    if (m_ecole.approuve) {
        setStyleSheet(QStringLiteral("#ecoleCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(Theme::css(colors.surfaceContainerLow), Theme::css(colors.outlineVariant)));
        // Only approved cards get a shadow; a pending one is marked by its thicker orange border
        // instead.
        auto* elevation = new QGraphicsDropShadowEffect(this);
        elevation->setBlurRadius(6);
        elevation->setOffset(0, 1);
        elevation->setColor(QColor(0, 0, 0, 40));
        setGraphicsEffect(elevation);
    } else {
        setStyleSheet(QStringLiteral("#ecoleCard { background: %1; border: 1.2px solid #FFB74D; border-radius: 12px; }")
                          .arg(Theme::css(colors.surfaceContainerLow)));
    }
    auto* column = new QVBoxLayout(this);
    // Leaves one pixel for the border, which the band would otherwise paint over.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(buildBand());
    if (!m_ecole.approuve)
        column->addWidget(buildPendingStrip());
    // The body takes what is left: 340 minus 2 for the margins and 178 for the band leaves 160,
    // shared with the strip when there is one.
    column->addWidget(buildBody(), 1);
}

// The image widget paints itself and also serves as parent for the badge and the names, which
// therefore appear on top of the picture.
QWidget* EcoleCard::buildBand()
{
    auto* band = new EcoleImage(m_ecole.cheminPhoto, m_ecole.sigle, m_ecole.approuve, this);
    band->setFixedHeight(178);
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);
    column->addWidget(new RoleBadge(m_ecole.role, band), 0, Qt::AlignRight);
    // Sends the names to the bottom of the band, where EcoleImage darkens the picture behind the
    // white text.
    column->addStretch(1);
    auto* sigle = new PlainLabel(m_ecole.sigle.toUpper(), band);
    sigle->setObjectName(QStringLiteral("cardSigle"));
    QFont small = Theme::bodySmall();
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    sigle->setFont(small);
    sigle->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); background: transparent;"));
    // A hidden label takes no room in the layout, so a school without a sigle leaves no gap above
    // its name.
    sigle->setVisible(!m_ecole.sigle.isEmpty());
    column->addWidget(sigle);
    QFont nameFont = Theme::titleLarge();
    nameFont.setWeight(QFont::ExtraBold);
    // The name is shortened once, against a fixed 300 and not the band's real width, so a resize
    // does not change it. nameFont must be complete by now, since the text is measured with it.
    auto* nom = new PlainLabel(TwoLineElider::elide(m_ecole.nom, nameFont, 300, 2), band);
    nom->setObjectName(QStringLiteral("cardNom"));
    nom->setFont(nameFont);
    nom->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(nom);
    return band;
}

QWidget* EcoleCard::buildPendingStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pendingStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#pendingStrip { background: #FFF3E0; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    auto* icon = new QLabel(strip);
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::hourglassEmpty, QColor(0xE6, 0x51, 0x00), 16));
    row->addWidget(icon);
    auto* text = new PlainLabel(QStringLiteral("Rôle non approuvé — en attente de validation"), strip);
    QFont bold = Theme::bodySmall();
    bold.setBold(true);
    text->setFont(bold);
    text->setStyleSheet(QStringLiteral("color: #E65100;"));
    text->setWordWrap(true);
    // With an ignored width hint the sentence wraps inside the strip instead of asking for its
    // full length.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    return strip;
}

QWidget* EcoleCard::buildBody()
{
    const ColorScheme& colors = Theme::colors();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    // A missing address still gets its row, with a replacement text, whereas a missing or blank
    // motto gets no row at all.
    const QString adresse = m_ecole.adresse.isEmpty() ? QStringLiteral("Adresse non renseignée") : m_ecole.adresse;
    column->addWidget(new InfoRow(MaterialIcon::Kind::location, adresse, colors.onSurfaceVariant, false, body));
    if (!m_ecole.devise.trimmed().isEmpty())
        column->addWidget(
            new InfoRow(MaterialIcon::Kind::formatQuote, m_ecole.devise, colors.onSurfaceVariant, true, body));
    column->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    // Colour, icon and wording of the footer all follow the same flag and should change together.
    const QColor color = m_ecole.approuve ? colors.primary : kPendingOrange;
    auto* icon = new QLabel(body);
    icon->setPixmap(MaterialIcon::pixmap(
        m_ecole.approuve ? MaterialIcon::Kind::arrowForward : MaterialIcon::Kind::hourglassEmpty, color, 18));
    footer->addWidget(icon);
    auto* text = new PlainLabel(m_ecole.approuve ? QStringLiteral("Ouvrir l’espace") : QStringLiteral("Validation requise"), body);
    text->setObjectName(QStringLiteral("cardFooter"));
    QFont font = Theme::labelLarge();
    font.setBold(true);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(color)));
    footer->addWidget(text);
    footer->addStretch(1);
    column->addLayout(footer);
    return body;
}

void EcoleCard::ouvrir()
{
    if (m_ecole.approuve) {
        _onEcoleSelected();
    } else {
        UnawaitedTask::start(PendingRequestDialog::show(this, m_ecole));
    }
}

// Expects an approved school; ouvrir makes that test before calling.
void EcoleCard::_onEcoleSelected()
{
    Navigator* navigator = Navigator::of(this);
    // Leaves before a page is created, since without a navigator nothing would take ownership of
    // it.
    if (!navigator)
        return;
    const bool parentView = m_ecole.role == RoleUtilisateur::parent || m_ecole.role == RoleUtilisateur::tuteur;
    // The two page classes are unrelated pointer types, so both are cast to QWidget* to give the
    // conditional a common type.
    QWidget* page = parentView ? static_cast<QWidget*>(new ParentEcolePage(m_ecole))
                               : static_cast<QWidget*>(new EcoleDetailPage(m_ecole));
    // The home neither waits for the school's space nor reloads when it closes.
    UnawaitedTask::start(navigator->push(page));
}
