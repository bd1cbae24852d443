#include "pages/student/frais_eleve_card.h"

#include "pages/student/record_format.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "platform/ui/two_line_elider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kVert(0x43, 0xA0, 0x47);
const QColor kVertTexte(0x38, 0x8E, 0x3C);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kRouge(0xD3, 0x2F, 0x2F);
const QColor kBleuGris(0x54, 0x6E, 0x7A);

QLabel* iconLabel(const QPixmap& pixmap, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void colourText(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QString enDevise(qint64 cents, const QString& devise)
{
    return RecordFormat::montantCents(cents) + QLatin1Char(' ') + devise;
}

// A text cut to two lines at the width it gets.
class TwoLines : public PlainLabel {
public:
    TwoLines(QString text, QWidget* parent) : PlainLabel(QString(), parent), m_full(std::move(text))
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
        setToolTip(m_full);
        setText(m_full);
    }
    QString full() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        PlainLabel::resizeEvent(event);
        setText(TwoLineElider::elide(m_full, font(), std::max(width(), 1), 2));
    }

private:
    QString m_full;
};

// A wrapping title that asks for its whole text's width on one line: a word-wrapped label's own
// size hint breaks a short name into two lines beside free space.
class FeeTitle : public PlainLabel {
public:
    using PlainLabel::PlainLabel;
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int width = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 1;
        return QSize(width, heightForWidth(width));
    }
};

// A clickable line whose height follows the texts it holds.
class RowButton : public QPushButton {
public:
    explicit RowButton(QWidget* parent) : QPushButton(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    QSize sizeHint() const override
    {
        return layout() ? layout()->sizeHint().expandedTo(QSize(0, 44)) : QPushButton::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize().expandedTo(QSize(0, 44)) : QPushButton::minimumSizeHint();
    }
};

} // namespace

FraisEleveCard::FraisEleveCard(SqlRow frais, QString devise, SqlRows paiements, SqlRows reductions, Actions actions,
                               bool paiementsConnus, QWidget* parent)
    : QFrame(parent), m_frais(std::move(frais)), m_devise(std::move(devise)), m_paiements(std::move(paiements)),
      m_reductions(std::move(reductions)), m_actions(std::move(actions)), m_paiementsConnus(paiementsConnus)
{
    setObjectName(QStringLiteral("fraisCard"));
    FraisCalcul::Groupes paiementsGroupe{{m_frais.textOr(QStringLiteral("uuid")), m_paiements}};
    FraisCalcul::Groupes reductionsGroupe{{m_frais.textOr(QStringLiteral("uuid")), m_reductions}};
    m_etat = FraisCalcul::etat(m_frais, paiementsGroupe, reductionsGroupe);
    const ColorScheme& colors = Theme::colors();
    QString background = QStringLiteral("transparent");
    if (m_etat.cout && m_paiementsConnus)
        background = Theme::css(withAlpha(m_etat.complet ? kVert : kOrange, 0.06));
    setStyleSheet(QStringLiteral("#fraisCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(background, Theme::css(colors.outlineVariant)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = buildHeader();
    column->addWidget(m_header);
    m_body = m_paiementsConnus ? buildBody() : new QWidget(this);
    column->addWidget(m_body);
    setExpanded(false);
}

QWidget* FraisEleveCard::buildHeader()
{
    const ColorScheme& colors = Theme::colors();
    auto* header = new QWidget(this);
    header->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(12);
    QPixmap leading;
    if (!m_etat.cout || !m_paiementsConnus)
        leading = MaterialIcon::pixmap(MaterialIcon::Kind::receipt, colors.outline, 24);
    else if (m_etat.complet)
        leading = MaterialIcon::pixmap(MaterialIcon::Kind::checkCircle, kVert, 24);
    else
        leading = MaterialIcon::pixmap(MaterialIcon::Kind::pending, kOrange, 24);
    row->addWidget(iconLabel(leading, header), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* nom = new FeeTitle(m_frais.textOr(QStringLiteral("nom")), header);
    nom->setObjectName(QStringLiteral("fraisNom"));
    QFont semiBold = Theme::bodyLarge();
    semiBold.setWeight(QFont::DemiBold);
    nom->setFont(semiBold);
    nom->setWordWrap(true);
    nom->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(nom, 0);
    if (m_paiementsConnus) {
        m_reductionButton = new QPushButton(MaterialIcon::icon(MaterialIcon::Kind::discount, colors.primary, 16),
                                            QStringLiteral("Réduction"), header);
        m_reductionButton->setObjectName(QStringLiteral("reductionButton"));
        m_reductionButton->setProperty("flat", true);
        m_reductionButton->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; min-height: 16px; }"));
        m_reductionButton->setEnabled(!m_frais.textOr(QStringLiteral("uuid")).isEmpty());
        connect(m_reductionButton, &QPushButton::clicked, this, [this] {
            if (m_actions.reductions)
                m_actions.reductions();
        });
        titleRow->addWidget(m_reductionButton, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);

    m_subtitle = new PlainLabel(QString(), header);
    addSubtitle(texts);
    row->addLayout(texts, 1);

    m_chip = new PlainLabel(QString(), header);
    m_chip->setObjectName(QStringLiteral("resteChip"));
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_paiementsConnus && m_etat.reste && *m_etat.reste > 0) {
        m_chip->setText(QStringLiteral("-") + enDevise(*m_etat.reste, m_devise));
        QFont chipFont = Theme::bodySmall();
        chipFont.setPixelSize(11);
        chipFont.setBold(true);
        m_chip->setFont(chipFont);
        m_chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
                                  .arg(Theme::css(kRouge), Theme::css(withAlpha(kRouge, 0.12))));
        row->addWidget(m_chip, 0, Qt::AlignVCenter);
    } else {
        m_chip->hide();
    }
    m_arrow = new QToolButton(header);
    m_arrow->setObjectName(QStringLiteral("expandArrow"));
    m_arrow->setAutoRaise(true);
    m_arrow->setIconSize(QSize(22, 22));
    connect(m_arrow, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    // Nothing to open: the payments and reductions are not known here.
    m_arrow->setVisible(m_paiementsConnus);
    if (!m_paiementsConnus)
        header->setCursor(Qt::ArrowCursor);
    return header;
}

void FraisEleveCard::addSubtitle(QVBoxLayout* texts)
{
    m_subtitle->setObjectName(QStringLiteral("fraisSousTitre"));
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!m_etat.cout) {
        m_subtitle->hide();
        return;
    }
    QFont small = Theme::bodySmall();
    small.setPixelSize(12);
    m_subtitle->setFont(small);
    if (!m_paiementsConnus) {
        colourText(m_subtitle, Theme::colors().onSurfaceVariant);
        m_subtitle->setText(enDevise(*m_etat.cout, m_devise));
    } else {
        colourText(m_subtitle, m_etat.complet ? kVertTexte : kOrange);
        if (m_etat.reduction > 0)
            m_subtitle->setText(RecordFormat::montantCents(m_etat.paye) + QStringLiteral(" / ") +
                                enDevise(*m_etat.net, m_devise) + QStringLiteral(" • réduction ") +
                                RecordFormat::montantCents(m_etat.reduction));
        else
            m_subtitle->setText(RecordFormat::montantCents(m_etat.paye) + QStringLiteral(" / ") +
                                enDevise(*m_etat.cout, m_devise));
    }
    texts->addWidget(m_subtitle);
}

QWidget* FraisEleveCard::buildBody()
{
    const ColorScheme& colors = Theme::colors();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 0, 14, 8);
    column->setSpacing(4);

    m_reductionText = new PlainLabel(QString(), body);
    m_reductionDetail = new TwoLines(QString(), body);
    if (m_etat.reduction > 0) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(iconLabel(MaterialIcon::pixmap(MaterialIcon::Kind::discount, kBleuGris, 20), body), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_reductionText->setText(QStringLiteral("Réduction : ") + enDevise(m_etat.reduction, m_devise));
        QFont semiBold = Theme::bodyMedium();
        semiBold.setWeight(QFont::DemiBold);
        m_reductionText->setFont(semiBold);
        texts->addWidget(m_reductionText);
        QStringList parts;
        for (const SqlRow& reduction : m_reductions)
            parts << texteReduction(reduction, m_devise);
        const QString detail = parts.join(QStringLiteral(" • "));
        delete m_reductionDetail;
        m_reductionDetail = new TwoLines(detail, body);
        m_reductionDetail->setFont(Theme::bodySmall());
        m_reductionDetail->setVisible(!detail.isEmpty());
        texts->addWidget(m_reductionDetail);
        line->addLayout(texts, 1);
        column->addLayout(line);
    } else {
        m_reductionText->hide();
        m_reductionDetail->hide();
    }

    if (m_paiements.isEmpty()) {
        auto* none = new PlainLabel(QStringLiteral("Aucun paiement enregistré."), body);
        none->setObjectName(QStringLiteral("aucunPaiement"));
        QFont font = Theme::bodyMedium();
        font.setPixelSize(13);
        none->setFont(font);
        colourText(none, colors.outline);
        column->addWidget(none);
    }
    for (const SqlRow& paiement : m_paiements) {
        auto* line = new RowButton(body);
        line->setObjectName(QStringLiteral("paiementLine"));
        line->setCursor(Qt::PointingHandCursor);
        line->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px; "
                                           "padding: 4px; text-align: left; }"
                                           "QPushButton:hover { background: %1; }")
                                .arg(Theme::css(colors.surfaceContainerHigh)));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(10);
        row->addWidget(iconLabel(MaterialIcon::pixmap(MaterialIcon::Kind::payments, kVert, 20), line), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        const double montant = paiement.real(QStringLiteral("montant")).value_or(0);
        auto* title = new PlainLabel(RecordFormat::montant(montant) + QLatin1Char(' ') + m_devise, line);
        title->setObjectName(QStringLiteral("paiementMontant"));
        QFont semiBold = Theme::bodyMedium();
        semiBold.setWeight(QFont::DemiBold);
        title->setFont(semiBold);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(Theme::css(colors.onSurface)));
        texts->addWidget(title);
        const QString date = RecordFormat::date(paiement.text(QStringLiteral("date_paiement")));
        const QString shownDate = date.isEmpty() ? QStringLiteral("Date inconnue") : date;
        const QString observation = paiement.textOr(QStringLiteral("observation"));
        auto* subtitle = new TwoLines(observation.isEmpty() ? shownDate : shownDate + QStringLiteral(" • ") + observation,
                                      line);
        subtitle->setObjectName(QStringLiteral("paiementDetail"));
        subtitle->setFont(Theme::bodySmall());
        subtitle->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(Theme::css(colors.onSurfaceVariant)));
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto* print = iconLabel(MaterialIcon::pixmap(MaterialIcon::Kind::print, colors.onSurfaceVariant, 18), line);
        print->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        print->setToolTip(QStringLiteral("Voir et imprimer le reçu"));
        row->addWidget(print, 0, Qt::AlignVCenter);
        connect(line, &QPushButton::clicked, this, [this, paiement] {
            if (m_actions.recu)
                m_actions.recu(paiement);
        });
        m_paiementButtons.append(line);
        column->addWidget(line);
    }

    auto* divider = new QFrame(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(colors.outlineVariant)));
    column->addWidget(divider);

    m_action = new RowButton(body);
    m_action->setObjectName(QStringLiteral("paiementAction"));
    auto* action = new QHBoxLayout(m_action);
    action->setContentsMargins(8, 6, 8, 6);
    action->setSpacing(12);
    if (m_etat.complet) {
        m_action->setEnabled(false);
        m_action->setStyleSheet(QStringLiteral("QPushButton, QPushButton:disabled { background: transparent; border: none; }"));
        action->addWidget(iconLabel(MaterialIcon::pixmap(MaterialIcon::Kind::checkCircle, kVert, 22), m_action));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* label = new PlainLabel(QStringLiteral("Paiement complet"), m_action);
        colourText(label, colors.outline);
        texts->addWidget(label);
        auto* sub = new PlainLabel(QStringLiteral("La totalité du frais est payée."), m_action);
        sub->setFont(Theme::bodySmall());
        colourText(sub, colors.outline);
        texts->addWidget(sub);
        action->addLayout(texts, 1);
        m_action->setMinimumHeight(48);
    } else {
        m_action->setCursor(Qt::PointingHandCursor);
        m_action->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px; }"
                                               "QPushButton:hover { background: %1; }")
                                    .arg(Theme::css(colors.surfaceContainerHigh)));
        action->addWidget(iconLabel(MaterialIcon::pixmap(MaterialIcon::Kind::addCircle, colors.primary, 22), m_action));
        auto* label = new PlainLabel(QStringLiteral("Ajouter un paiement"), m_action);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = Theme::bodyMedium();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        colourText(label, colors.primary);
        action->addWidget(label, 1);
        m_action->setMinimumHeight(44);
        connect(m_action, &QPushButton::clicked, this, [this] {
            if (m_actions.ajouterPaiement)
                m_actions.ajouterPaiement();
        });
    }
    column->addWidget(m_action);
    return body;
}

void FraisEleveCard::setExpanded(bool expanded)
{
    m_expanded = expanded && m_paiementsConnus;
    m_body->setVisible(expanded);
    const QColor color = Theme::colors().onSurfaceVariant;
    m_arrow->setIcon(MaterialIcon::icon(m_expanded ? MaterialIcon::Kind::expandLess : MaterialIcon::Kind::expandMore, color));
}

void FraisEleveCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_header->geometry().contains(event->position().toPoint()))
        setExpanded(!m_expanded);
    QFrame::mouseReleaseEvent(event);
}

QString FraisEleveCard::texteReduction(const SqlRow& reduction, const QString& devise)
{
    return reduction.text(QStringLiteral("raison_nom")).value_or(QStringLiteral("Réduction")) + QStringLiteral(": ") +
           RecordFormat::montant(reduction.real(QStringLiteral("montant")).value_or(0)) + QLatin1Char(' ') + devise;
}

QString FraisEleveCard::subtitle() const
{
    return m_subtitle->isHidden() ? QString() : m_subtitle->text();
}

QString FraisEleveCard::resteChip() const
{
    return m_chip->isHidden() ? QString() : m_chip->text();
}

QString FraisEleveCard::reductionText() const
{
    return !m_reductionText || m_reductionText->isHidden() ? QString() : m_reductionText->text();
}

QString FraisEleveCard::reductionDetail() const
{
    return m_reductionDetail ? static_cast<TwoLines*>(m_reductionDetail)->full() : QString();
}

QStringList FraisEleveCard::paiementLines() const
{
    QStringList lines;
    for (QPushButton* line : m_paiementButtons) {
        const QString title = line->findChild<PlainLabel*>(QStringLiteral("paiementMontant"))->text();
        const auto* detail = static_cast<TwoLines*>(line->findChild<PlainLabel*>(QStringLiteral("paiementDetail")));
        lines << title + QStringLiteral(" | ") + detail->full();
    }
    return lines;
}
