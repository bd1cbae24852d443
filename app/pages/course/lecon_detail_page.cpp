/*
 * Builds a scrolling, read-only view of one lesson: a header with the back button, a card with the
 * number, title, date, period and texts, then a grid of media tiles. The constructor does all the
 * work once, from the lesson it is handed, so showing changed data takes a new page. Media paths
 * are filtered before any tile is made, and the tiles apply the same extension test again when
 * they open a file. The order of the build matters, as the header sets the back button that the
 * Escape binding takes. Without media to show, the grid pointer stays null and the tile list
 * empty.
 */
#include "pages/course/lecon_detail_page.h"

#include "pages/course/circle_badge.h"
#include "pages/course/course_header.h"
#include "pages/course/media_preview.h"
#include "pages/course/meta_chip.h"
#include "platform/ui/back_on_escape.h"
#include "platform/ui/column_grid_layout.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

PlainLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setFont(Theme::titleMedium());
    return label;
}

PlainLabel* paragraph(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Theme::bodyMedium());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

LeconDetailPage::LeconDetailPage(LeconItem lecon, std::optional<QString> periodeNom, bool integre,
                                 std::function<void()> onRetour, QWidget* parent)
    : QWidget(parent), m_lecon(std::move(lecon)), m_periodeNom(std::move(periodeNom)), m_onRetour(std::move(onRetour))
{
    Q_UNUSED(integre);
    setObjectName(QStringLiteral("leconDetailPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(16);
    column->addWidget(buildHeader());
    // buildHeader() has just set m_back; a binding made before it would be given a null button.
    BackOnEscape::bind(this, m_back);
    column->addWidget(buildCard());
    // The disk is checked once, here: a file removed later keeps its tile. When nothing passes,
    // the whole section goes, heading included.
    const QStringList shown = shownMedias(m_lecon.medias);
    if (!shown.isEmpty())
        column->addWidget(buildMedias(shown));
    // The stretch takes the spare height, which keeps a short lesson at the top of the view.
    column->addStretch(1);
    // The content has no parent until this call, which makes the scroll area its owner.
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

bool LeconDetailPage::_isOpenableMediaPath(const QString& path)
{
    // Judged by the ending alone, without reading the file: "Plan.PDF" passes once lowered,
    // "notes.docx" does not.
    return MediaPreview::_isImage(path) || path.toLower().endsWith(QLatin1String(".pdf"));
}

QStringList LeconDetailPage::shownMedias(const QStringList& medias)
{
    QStringList shown;
    // isFile() refuses a missing path and also a folder named like "photos.pdf". A path listed
    // twice is kept twice and gets two tiles.
    for (const QString& path : medias)
        if (_isOpenableMediaPath(path) && QFileInfo(path).isFile())
            shown << path;
    return shown;
}

QWidget* LeconDetailPage::buildHeader()
{
    auto* header = new CourseHeader({.backTooltip = QStringLiteral("Retour aux leçons"),
                                     .backName = QStringLiteral("retourLecons"),
                                     .tonalBack = true,
                                     .title = QStringLiteral("Détail de la leçon"),
                                     .onBack = [this] {
                                         // Calling an empty std::function throws, so a page made
                                         // without a callback ignores the press.
                                         if (m_onRetour)
                                             m_onRetour();
                                     }});
    m_back = header->backButton();
    return header;
}

QWidget* LeconDetailPage::buildCard()
{
    const ColorScheme& c = Theme::colors();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("leconCard"));
    // The selector names this one frame because QLabel is itself a QFrame: a bare QFrame rule
    // would draw the border around the labels inside the card too.
    card->setStyleSheet(QStringLiteral("QFrame#leconCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(Theme::css(c.surfaceContainerLow), Theme::css(c.outlineVariant)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    // Aligned to the top, the badge stays beside the first line when a long title wraps.
    top->addWidget(new CircleBadge(QString::number(m_lecon.numero), 22, c.primaryContainer, c.onPrimaryContainer, card),
                   0, Qt::AlignTop);
    auto* title = new PlainLabel(m_lecon.titre, card);
    title->setObjectName(QStringLiteral("leconTitre"));
    QFont titleFont = Theme::headlineSmall();
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setWordWrap(true);
    top->addWidget(title, 1);
    column->addLayout(top);

    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 8);
    // The date chip is present even without a date, while the period chip below needs a name that
    // is not empty.
    const QString date = m_lecon.date.isEmpty() ? QStringLiteral("--") : m_lecon.date;
    flow->addWidget(new MetaChip(MaterialIcon::pixmap(MaterialIcon::Kind::event, c.primary, 16), date, chips));
    if (m_periodeNom && !m_periodeNom->isEmpty())
        flow->addWidget(
            new MetaChip(MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, c.primary, 16), *m_periodeNom, chips));
    column->addWidget(chips);

    // Trimming serves the test alone; the text is shown with its own spacing. A blank summary
    // drops its heading as well, whereas blank content keeps its heading and gets a placeholder.
    if (!m_lecon.resume.trimmed().isEmpty()) {
        column->addWidget(heading(QStringLiteral("Résumé"), card));
        column->addWidget(paragraph(m_lecon.resume, card));
    }
    column->addWidget(heading(QStringLiteral("Contenu"), card));
    const bool sansContenu = m_lecon.contennu.trimmed().isEmpty();
    auto* contenu = paragraph(sansContenu ? QStringLiteral("Aucun contenu renseigné.") : m_lecon.contennu, card);
    contenu->setObjectName(QStringLiteral("leconContenu"));
    column->addWidget(contenu);
    return card;
}

QWidget* LeconDetailPage::buildMedias(const QStringList& shown)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = heading(QStringLiteral("Médias"), section);
    title->setObjectName(QStringLiteral("mediasHeading"));
    column->addWidget(title);
    auto* grid = new QWidget(section);
    // The layout receives the rule itself, not a fixed count: columnsFor() gives 1 for a width of
    // 759 and 2 from 760.
    m_grid = new ColumnGridLayout(&LeconDetailPage::columnsFor, 12, grid);
    m_grid->setAspect(3.0 / 4.0);
    for (const QString& path : shown) {
        auto* tile = new MediaPreview(path, grid);
        // The list holds plain pointers in display order; the grid widget, as parent, owns the
        // tiles.
        m_tiles << tile;
        m_grid->addWidget(tile);
    }
    column->addWidget(grid);
    return section;
}
