/*
 * Lays out a framed summary card for one import result, from top to bottom in the constructor:
 * title, counts, notes, divider and total. The helpers addLine and addUnreadableDates append to
 * the same column, which they fetch through layout(), so the order of calls is the order on
 * screen. The label and note texts are also kept in members as they are added.
 */
#include "pages/student/import_eleves_resume.h"

#include "pages/student/student_entry_parts.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// Fixed colours, not taken from the theme's scheme, so they stay the same whatever scheme is
// active. kDuplicate also serves the unread dates and the two notes on the file.
const QColor kInserted(0x38, 0x8E, 0x3C);
const QColor kDuplicate(0xF5, 0x7C, 0x00);
const QColor kMissing(0xD3, 0x2F, 0x2F);
constexpr int kIconSize = 20;
// The list of unread dates shows this many lines at most and scrolls past them.
constexpr int kShownDates = 8;

QLabel* pictogram(const QPixmap& pixmap, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(kIconSize, kIconSize);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return label;
}

// The style sheet sets no font property, so the font given through setFont stays in force.
PlainLabel* text(const QString& value, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new PlainLabel(value, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(Theme::css(color)));
    return label;
}

// Works on a copy, so the font passed in by the caller keeps its own weight.
QFont bold(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

// One inserted row is enough for the success look, even when others were skipped. Unread dates
// stay out of the total because their rows were imported and already count as inserted: 10
// inserted, 2 duplicates, 1 incomplete and 3 unread dates give 13.
ImportElevesResume::ImportElevesResume(const ImportElevesResult& result, const QString& ignoredColumns,
                                       const QString& unclosedQuote, QWidget* parent)
    : QFrame(parent), m_success(result.inseres > 0), m_total(result.inseres + result.doublons + result.manquants)
{
    const ColorScheme& colors = Theme::colors();
    setObjectName(QStringLiteral("importResume"));
    // The #importResume selector keeps the border and background on this frame. Without it the
    // rule would cascade to the children, and each line and label could draw its own box.
    setStyleSheet(QStringLiteral("QFrame#importResume { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(Theme::css(m_success ? colors.primaryContainer : colors.surfaceContainerHigh),
                           Theme::css(colors.outlineVariant)));
    // Constructing the layout with this installs it on the card at once. That must happen before
    // the first addLine, which reaches it through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    const MaterialIcon::Kind look = m_success ? MaterialIcon::Kind::checkCircle : MaterialIcon::Kind::info;
    title->addWidget(pictogram(MaterialIcon::pixmap(look, m_success ? colors.primary : colors.onSurfaceVariant, kIconSize), this));
    title->addWidget(text(QStringLiteral("Résumé de l'importation"), bold(Theme::titleMedium()), colors.onSurface, this), 1);
    column->addLayout(title);

    // Shown even at 0, so the card always states how many rows went in; the lines below appear
    // only when they have something to report.
    addLine(pictogram(MaterialIcon::pixmap(MaterialIcon::Kind::upload, kInserted, kIconSize), this),
            QStringLiteral("Insérés avec succès"), kInserted, result.inseres, QString());
    if (result.doublons > 0)
        addLine(pictogram(MaterialIcon::pixmap(MaterialIcon::Kind::contentCopy, kDuplicate, kIconSize), this),
                QStringLiteral("Ignorés (doublons)"), kDuplicate, result.doublons,
                QStringLiteral("Un enregistrement identique existe déjà dans la base."));
    if (result.manquants > 0)
        addLine(pictogram(MaterialIcon::pixmap(MaterialIcon::Kind::warning, kMissing, kIconSize), this),
                QStringLiteral("Ignorés (champs manquants)"), kMissing, result.manquants,
                QStringLiteral("Nom, postnom ou prénom absent dans la ligne."));
    if (!result.datesNonReconnues.isEmpty())
        addUnreadableDates(result.datesNonReconnues);

    if (!ignoredColumns.isEmpty()) {
        m_ignoredText = QStringLiteral("Colonnes ignorées : ") + ignoredColumns;
        auto* note = text(m_ignoredText, Theme::bodyMedium(), kDuplicate, this);
        note->setObjectName(QStringLiteral("colonnesIgnorees"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    // This text arrives complete and is shown as is, whereas the ignored columns get their prefix
    // here.
    if (!unclosedQuote.isEmpty()) {
        m_unclosedQuoteText = unclosedQuote;
        auto* note = text(unclosedQuote, Theme::bodyMedium(), kDuplicate, this);
        note->setObjectName(QStringLiteral("guillemetNonFerme"));
        note->setWordWrap(true);
        column->addWidget(note);
    }

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::css(colors.outlineVariant)));
    column->addWidget(divider);
    auto* total = new QHBoxLayout;
    total->addWidget(text(QStringLiteral("Total lignes traitées"), bold(Theme::bodyLarge()), colors.onSurface, this), 1);
    auto* count = text(QString::number(m_total), bold(Theme::bodyLarge()), colors.onSurface, this);
    count->setObjectName(QStringLiteral("totalCount"));
    total->addWidget(count);
    column->addLayout(total);
    m_labels << QStringLiteral("Total lignes traitées");
}

void ImportElevesResume::addLine(QWidget* icon, const QString& label, const QColor& color, int count,
                                 const QString& explanation)
{
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("ligneResume"));
    line->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(line);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The icon was created as a child of the card; from here it belongs to the line and is
    // destroyed with it.
    icon->setParent(line);
    row->addWidget(icon);
    row->addWidget(text(label, Theme::bodyMedium(), color, line), 1);
    row->addWidget(text(QString::number(count), bold(Theme::bodyLarge()), Theme::colors().onSurface, line));
    column->addLayout(row);
    if (!explanation.isEmpty()) {
        auto* note = text(explanation, Theme::bodySmall(), Theme::colors().onSurfaceVariant, line);
        note->setWordWrap(true);
        // 28 is the 20 px icon plus the 8 px row spacing, so the explanation starts under the
        // label. A change to either must be carried over here and to the indent of the dates list.
        note->setContentsMargins(28, 0, 0, 0);
        column->addWidget(note);
    }
    qobject_cast<QVBoxLayout*>(layout())->addWidget(line);
    m_labels << label;
}

// Needs at least one date: the height below is measured on row 0, and sizeHintForRow gives -1 when
// there is no such row.
void ImportElevesResume::addUnreadableDates(const QList<ImportElevesResult::DateNonReconnue>& dates)
{
    addLine(pictogram(MaterialIcon::pixmap(MaterialIcon::Kind::eventBusy, kDuplicate, kIconSize), this),
            QStringLiteral("Dates de naissance non reconnues"), kDuplicate, int(dates.size()),
            QStringLiteral("Ces élèves ont été importés sans date de naissance : corrigez-la dans leur fiche."));
    QStringList lines;
    lines.reserve(dates.size());
    for (const ImportElevesResult::DateNonReconnue& date : dates)
        lines << StudentEntryParts::shownStart(date.nomComplet) + QStringLiteral(" : « ")
                     + StudentEntryParts::shownStart(date.texte) + QStringLiteral(" »");
    // A list view draws only the lines in sight: a file of thousands of them costs no layout.
    m_unreadableDates = new QListView(this);
    m_unreadableDates->setObjectName(QStringLiteral("datesNonReconnues"));
    // setModel does not take ownership, so the model is made a child of the view to be freed with
    // it.
    m_unreadableDates->setModel(new QStringListModel(lines, m_unreadableDates));
    // Lets the view measure one item for all of them, which also fits the height computed below
    // from the first row alone.
    m_unreadableDates->setUniformItemSizes(true);
    m_unreadableDates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_unreadableDates->setSelectionMode(QAbstractItemView::NoSelection);
    m_unreadableDates->setFocusPolicy(Qt::NoFocus);
    m_unreadableDates->setFont(Theme::bodySmall());
    // A long line is cut with an ellipsis instead; a horizontal bar would also take its room out
    // of the fixed height.
    m_unreadableDates->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_unreadableDates->setTextElideMode(Qt::ElideRight);
    m_unreadableDates->setStyleSheet(QStringLiteral("QListView { background: transparent; border: 1px solid %1; border-radius: 8px;"
                                                    " padding: 4px 8px; color: %2; }")
                                         .arg(Theme::css(Theme::colors().outlineVariant),
                                              Theme::css(Theme::colors().onSurface)));
    // Measured with the style sheet applied, so that the list holds its lines exactly.
    m_unreadableDates->ensurePolished();
    // With 3 dates the list is 3 rows high and needs no scrolling; with 200 it stops at 8 rows and
    // scrolls.
    const int shown = int(std::min<qsizetype>(lines.size(), kShownDates));
    // Added to the row heights because the fixed height covers the whole widget; otherwise the
    // frame would cut into the last row.
    const QMargins frame = m_unreadableDates->contentsMargins();
    m_unreadableDates->setFixedHeight(shown * m_unreadableDates->sizeHintForRow(0) + frame.top() + frame.bottom());
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(28, 0, 0, 0);
    indented->addWidget(m_unreadableDates);
    qobject_cast<QVBoxLayout*>(layout())->addLayout(indented);
}
