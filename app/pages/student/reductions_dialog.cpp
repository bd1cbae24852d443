/*
 * Shows the reductions of one fee as a scrolled list and turns clicks into calls to the three
 * callbacks in m_actions; it writes nothing itself. The constructor builds the fixed frame once,
 * then redraw() fills the list from m_reductions. Fresh data comes in through setReductions(),
 * which redraws only when the rows differ. The reading methods at the end find widgets by object
 * name, so the names given in redraw() and those searched for must stay the same.
 */
#include "pages/student/reductions_dialog.h"

#include "pages/student/record_format.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name is shared by the same button on every row, not unique: modifierButtons() and
// supprimerButtons() collect their lists by searching for it.
QToolButton* rowButton(const QIcon& icon, const QString& tooltip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The fee's name is only shown, so it is not kept; the currency is, because each redraw appends it
// to the amounts.
ReductionsDialog::ReductionsDialog(QString nomFrais, QString devise, SqlRows reductions, Actions actions,
                                   QWidget* parent)
    : QDialog(parent), m_devise(std::move(devise)), m_reductions(std::move(reductions)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("reductionsDialog"));
    setWindowTitle(QStringLiteral("Réductions"));
    setFixedWidth(460);
    const ColorScheme& colors = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* title = new PlainLabel(QStringLiteral("Réductions"), this);
    title->setFont(Theme::headlineSmall());
    column->addWidget(title);
    auto* nom = new PlainLabel(nomFrais, this);
    QFont semiBold = Theme::bodyLarge();
    semiBold.setWeight(QFont::DemiBold);
    nom->setFont(semiBold);
    nom->setWordWrap(true);
    column->addWidget(nom);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it. Its layout is set first, so the scroll area can size it from its content.
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    // Makes the scroll area's size hint follow the rows, which adjustSize() relies on at the end
    // of redraw().
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("fermerButton"));
    close->setProperty("flat", true);
    auto* add = new QPushButton(MaterialIcon::icon(MaterialIcon::Kind::add, colors.onPrimary, 18), QStringLiteral("Ajouter"),
                                this);
    add->setObjectName(QStringLiteral("ajouterButton"));
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(add);
    column->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Each callback is tested before its call, since calling an empty std::function throws. The
    // dialog stays open whatever the callback does.
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_actions.ajouter)
            m_actions.ajouter();
    });
    // Must come last: redraw() uses m_list and m_rows, which have no value before the lines above.
    redraw();
}

void ReductionsDialog::setReductions(SqlRows reductions)
{
    // A load that brought nothing new leaves the rows, and the focus on their buttons, alone.
    if (reductions == m_reductions)
        return;
    m_reductions = std::move(reductions);
    redraw();
}

// Rebuilds the whole list from m_reductions rather than patching it, so no widget has to be
// matched with a row of the new data.
void ReductionsDialog::redraw()
{
    // A layout item does not own its widget, so both are deleted. The widgets go at once, not
    // through deleteLater(), so a search by name right after a redraw finds the new rows alone.
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ColorScheme& colors = Theme::colors();
    if (m_reductions.isEmpty()) {
        // The placeholder sits in the same layout as the rows, so the next redraw clears it in the
        // same way.
        auto* empty = new PlainLabel(QStringLiteral("Aucune réduction enregistrée."), m_list);
        empty->setObjectName(QStringLiteral("aucuneReduction"));
        QPalette palette = empty->palette();
        palette.setColor(QPalette::WindowText, colors.outline);
        empty->setPalette(palette);
        m_rows->addWidget(empty);
        adjustSize();
        return;
    }
    for (qsizetype i = 0; i < m_reductions.size(); ++i) {
        // A copy, which the two lambdas below capture by value. A button therefore hands over the
        // reduction it was drawn for, without an index or a reference into m_reductions, which
        // setReductions() replaces.
        const SqlRow reduction = m_reductions.at(i);
        // The divider goes before every row but the first: three reductions give two dividers,
        // with none at the top or bottom.
        if (i > 0) {
            auto* divider = new QFrame(m_list);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(colors.outlineVariant)));
            m_rows->addWidget(divider);
        }
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("reductionRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 8, 0, 8);
        line->setSpacing(12);
        auto* icon = new QLabel(row);
        icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::discount, colors.onSurfaceVariant, 22));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // A reduction without a reason name still gets a readable row, titled "Réduction"; a
        // missing amount below is shown as 0.
        auto* raison = new PlainLabel(reduction.text(QStringLiteral("raison_nom")).value_or(QStringLiteral("Réduction")), row);
        raison->setObjectName(QStringLiteral("reductionRaison"));
        texts->addWidget(raison);
        auto* montant = new PlainLabel(
            RecordFormat::montant(reduction.real(QStringLiteral("montant")).value_or(0)) + QLatin1Char(' ') + m_devise, row);
        montant->setObjectName(QStringLiteral("reductionMontant"));
        montant->setFont(Theme::bodySmall());
        texts->addWidget(montant);
        // The stretch gives the texts all the spare width and keeps the two buttons at the right
        // edge.
        line->addLayout(texts, 1);
        QToolButton* edit = rowButton(MaterialIcon::icon(MaterialIcon::Kind::edit, colors.onSurfaceVariant), QStringLiteral("Modifier"),
                                      QStringLiteral("modifierReduction"), row);
        connect(edit, &QToolButton::clicked, this, [this, reduction] {
            if (m_actions.modifier)
                m_actions.modifier(reduction);
        });
        line->addWidget(edit);
        QToolButton* remove = rowButton(MaterialIcon::icon(MaterialIcon::Kind::deleteBin, colors.error), QStringLiteral("Supprimer"),
                                        QStringLiteral("supprimerReduction"), row);
        connect(remove, &QToolButton::clicked, this, [this, reduction] {
            if (m_actions.supprimer)
                m_actions.supprimer(reduction);
        });
        line->addWidget(remove);
        m_rows->addWidget(row);
    }
    // The width is fixed by the constructor, so this only fits the height to the new number of
    // rows.
    adjustSize();
}

QString ReductionsDialog::emptyText() const
{
    // The placeholder exists only while the list is empty; otherwise the search gives null and the
    // answer is a null string.
    auto* empty = m_list->findChild<PlainLabel*>(QStringLiteral("aucuneReduction"));
    return empty ? empty->text() : QString();
}

QList<QToolButton*> ReductionsDialog::modifierButtons() const
{
    return m_list->findChildren<QToolButton*>(QStringLiteral("modifierReduction"));
}

QList<QToolButton*> ReductionsDialog::supprimerButtons() const
{
    return m_list->findChildren<QToolButton*>(QStringLiteral("supprimerReduction"));
}

QStringList ReductionsDialog::rowTexts() const
{
    // One "reason: amount currency" text per row, in display order, since children are found in
    // the order they were created. The placeholder and the dividers do not carry the row's name
    // and are left out.
    QStringList texts;
    for (QWidget* row : m_list->findChildren<QWidget*>(QStringLiteral("reductionRow")))
        texts << row->findChild<PlainLabel*>(QStringLiteral("reductionRaison"))->text() + QStringLiteral(": ") +
                     row->findChild<PlainLabel*>(QStringLiteral("reductionMontant"))->text();
    return texts;
}
