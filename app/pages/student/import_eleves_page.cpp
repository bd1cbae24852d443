#include "pages/student/import_eleves_page.h"

#include "pages/student/import_apercu_model.h"
#include "pages/student/import_eleves_resume.h"
#include "pages/student/student_entry_parts.h"
#include "pages/student/student_file_reader.h"
#include "platform/core/error_text.h"
#include "platform/ui/back_on_escape.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/import_eleves_interrompu.h"
#include "store/student_import_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

constexpr int kMaxWidth = 960;
constexpr int kCardIconSize = 22;

// One line of text cut with an ellipsis when it does not fit; text() keeps it whole.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

QLabel* chip(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("formatChip"));
    label->setFont(Theme::bodySmall());
    label->setStyleSheet(QStringLiteral("QLabel#formatChip { background: %1; color: %2; border-radius: 12px; padding: 4px 10px; }")
                             .arg(Theme::css(Theme::colors().secondaryContainer),
                                  Theme::css(Theme::colors().onSecondaryContainer)));
    return label;
}

QLabel* pictogram(const QPixmap& pixmap, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return label;
}

// A long value is cut rather than pushing the other columns out of sight.
constexpr int kMaxColumnWidth = 320;
// Past this many columns each gets one width: measuring thousands would hold the window.
constexpr int kMeasuredColumns = 200;
constexpr int kUniformColumnWidth = 150;
constexpr int kNamedIgnoredColumns = 10;

// Only the start of a long value is decoded: a character takes at most four bytes, so a value
// longer than this holds more characters than are shown.
QString shownInPreview(QByteArrayView utf8)
{
    constexpr qsizetype kDecodedBytes = 4 * StudentEntryParts::shownCharacters + 4;
    return StudentEntryParts::shownStart(QString::fromUtf8(utf8.first(std::min(utf8.size(), kDecodedBytes))));
}

// What the worker gives back: the rows read and the preview as the table shows it, or the
// reader's error.
struct Lecture {
    StudentFileReader::Contenu contenu;
    QStringList nomsAffiches;          // the column names as the header shows them
    QList<bool> ignorees;              // aligned with the columns
    QStringList colonnesIgnorees;      // the columns the import does not read, in file order
    QList<QStringList> apercu;         // the first rows' cells, aligned with the columns
    std::optional<QString> erreur;
};

// Decoding and cutting the cells and names takes time on a wide file: it is done beside the window.
void preparerApercu(Lecture& lecture)
{
    const QStringList& colonnes = lecture.contenu.colonnes;
    const QStringList& read = StudentImportRules::columns();
    lecture.nomsAffiches.reserve(colonnes.size());
    lecture.ignorees.reserve(colonnes.size());
    for (const QString& column : colonnes) {
        lecture.nomsAffiches.append(StudentEntryParts::shownStart(column));
        const bool ignored = !read.contains(column);
        lecture.ignorees.append(ignored);
        if (ignored)
            lecture.colonnesIgnorees.append(column);
    }
    const ImportLignes& lignes = lecture.contenu.lignes;
    for (qsizetype r = 0; r < std::min<qsizetype>(lignes.size(), ImportElevesPage::tailleApercu); ++r) {
        QStringList cells;
        cells.reserve(colonnes.size());
        for (const QByteArrayView value : lignes.utf8Values(r, colonnes))
            cells.append(shownInPreview(value));
        lecture.apercu.append(std::move(cells));
    }
}

Lecture lire(const QByteArray& bytes, bool csv)
{
    try {
        Lecture lecture;
        lecture.contenu = csv ? StudentFileReader::parseCsv(bytes) : StudentFileReader::parseExcel(bytes);
        preparerApercu(lecture);
        return lecture;
    } catch (const std::exception& error) {
        Lecture failed;
        failed.erreur = ::errorText(error);
        return failed;
    }
}

// Giving back the memory of a large file's rows takes the system tens of milliseconds: it is
// done beside the window. The rows are shared, so the last holder is the one that frees them.
void releaseBeside(ImportLignes& rows)
{
    if (!rows.isEmpty())
        QThreadPool::globalInstance()->start([held = std::move(rows)]() mutable { held = ImportLignes(); });
    rows = ImportLignes();
}

QString readingError(const QString& extension, const QString& reason)
{
    QString text = QStringLiteral("Erreur lors de la lecture : ") + reason;
    if (extension != u"xlsx" && extension != u"xls")
        text += QStringLiteral(" Seuls les fichiers se terminant par .csv (texte séparé par ; ou ,) ou par .xlsx "
                               "(classeur Excel) sont lus.");
    return text;
}

QString tooLargeError(qint64 size)
{
    const QString megabytes = QString::number(double(size) / (1024 * 1024), 'f', 1).replace(u'.', u',');
    return QStringLiteral("Le fichier est trop volumineux (%1 Mo) : la taille maximale est de 64 Mo.").arg(megabytes);
}

QString namesOf(const QStringList& columns)
{
    QStringList shown;
    for (const QString& name : columns.mid(0, kNamedIgnoredColumns))
        shown << (name.isEmpty() ? QStringLiteral("(sans en-tête)") : StudentEntryParts::shownStart(name));
    QString text = shown.join(QStringLiteral(", "));
    if (columns.size() > kNamedIgnoredColumns)
        text += QStringLiteral(" et %1 autre(s)").arg(columns.size() - kNamedIgnoredColumns);
    return text;
}

QHBoxLayout* rightAligned(QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(button);
    return row;
}

} // namespace

ImportElevesPage::ImportElevesPage(QString ecoleUuid, QString anneeUuid, QString classeUuid,
                                   std::optional<QString> salleUuid, QString anneeLabel, QString sectionLabel,
                                   QString classeLabel, std::optional<QString> salleLabel, bool integre,
                                   std::function<void()> onFermer,
                                   std::function<QCoro::Task<>(bool)> onImportElevesTermine, QWidget* parent)
    : QWidget(parent), m_ecoleUuid(std::move(ecoleUuid)), m_anneeUuid(std::move(anneeUuid)),
      m_classeUuid(std::move(classeUuid)), m_salleUuid(std::move(salleUuid)), m_onFermer(std::move(onFermer)),
      m_onImportElevesTermine(std::move(onImportElevesTermine))
{
    Q_UNUSED(integre);  // the screen always lives inside the school page
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 24);
    m_column->setSpacing(16);
    m_column->addWidget(StudentEntryParts::header(QStringLiteral("Importer des élèves"),
                                                  QStringLiteral("Ajoutez plusieurs élèves depuis un fichier CSV ou Excel."),
                                                  m_back, content));
    m_column->addWidget(StudentEntryParts::contextCard(QStringLiteral("Importation pour"),
                                                       {anneeLabel, sectionLabel, classeLabel, salleLabel},
                                                       QStringLiteral("—"), content));
    m_column->addWidget(buildFormatCard());
    m_column->addWidget(buildFileCard());
    m_column->addWidget(buildErrorCard());
    m_column->addWidget(buildPreview());
    m_summarySection = new QWidget(content);
    m_summaryColumn = new QVBoxLayout(m_summarySection);
    m_summaryColumn->setContentsMargins(0, 0, 0, 0);
    m_summaryColumn->setSpacing(12);
    m_finish = StudentEntryParts::outlinedButton(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, Theme::colors().primary, 18),
                                                 QStringLiteral("Retour à la liste"), m_summarySection);
    m_finish->setObjectName(QStringLiteral("terminerButton"));
    m_summaryColumn->addLayout(rightAligned(m_finish));
    m_column->addWidget(m_summarySection);
    m_column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(StudentEntryParts::centred(content, kMaxWidth));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_aInsere)
            UnawaitedTask::start(_terminerImport());  // the list must show the students just added
        else
            m_onFermer();
    });
    BackOnEscape::bind(this, m_back);
    connect(m_choose, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_choisirFichier()); });
    connect(m_import, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_importer()); });
    connect(m_finish, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_terminerImport()); });
    redraw();
}

ImportElevesPage::~ImportElevesPage()
{
    releaseBeside(m_rows);
}

const QStringList& ImportElevesPage::colonnesPrisesEnCharge()
{
    static const QStringList columns{
        QStringLiteral("nom"),          QStringLiteral("postnom"),         QStringLiteral("prenom"),
        QStringLiteral("sexe"),         QStringLiteral("date_naissance"),  QStringLiteral("lieux_naissance"),
        QStringLiteral("nom_pere"),     QStringLiteral("nom_mere"),        QStringLiteral("nom_tuteur"),
        QStringLiteral("adresse"),      QStringLiteral("telephone_1"),     QStringLiteral("telephone_2"),
        QStringLiteral("email_tuteur"), QStringLiteral("matricule_epst"),  QStringLiteral("province_origine_id"),
        QStringLiteral("territoire_origine_id"), QStringLiteral("date_inscription")};
    return columns;
}

QWidget* ImportElevesPage::buildFormatCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* card = StudentEntryParts::card(Theme::colors().surfaceContainerLow, column, nullptr);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(pictogram(MaterialIcon::pixmap(MaterialIcon::Kind::info, Theme::colors().primary, kCardIconSize), card));
    title->addWidget(StudentEntryParts::titleText(QStringLiteral("Format du fichier"), Theme::titleMedium(), card), 1);
    column->addLayout(title);
    auto* chips = new QWidget(card);
    chips->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& text : {QStringLiteral("CSV ; ou ,"), QStringLiteral("Excel .xlsx"), QStringLiteral("En-têtes requis"),
                                QStringLiteral("nom, postnom, prenom obligatoires")})
        flow->addWidget(chip(text, chips));
    column->addWidget(chips);
    column->addWidget(StudentEntryParts::mutedText(
        QStringLiteral("Colonnes prises en charge : ") + colonnesPrisesEnCharge().join(QStringLiteral(", ")) + u'.', card));
    return card;
}

QWidget* ImportElevesPage::buildFileCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* card = StudentEntryParts::card(Theme::colors().surfaceContainerLowest, column, nullptr);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(pictogram(MaterialIcon::pixmap(MaterialIcon::Kind::uploadFile, Theme::colors().primary, 32), card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_fileLabel = new ElidedLabel(card);
    m_fileLabel->setObjectName(QStringLiteral("fileName"));
    m_fileLabel->setTextFormat(Qt::PlainText);
    QFont nameFont = Theme::bodyLarge();
    nameFont.setWeight(QFont::DemiBold);
    m_fileLabel->setFont(nameFont);
    m_fileLabel->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    texts->addWidget(m_fileLabel);
    texts->addWidget(StudentEntryParts::mutedText(QStringLiteral("Importez un fichier CSV, XLSX ou XLS."), card));
    row->addLayout(texts, 1);
    m_choose = StudentEntryParts::outlinedButton(
        MaterialIcon::icon(MaterialIcon::Kind::folderOpen, Theme::colors().primary, 18), QStringLiteral("Choisir"), card);
    m_choose->setObjectName(QStringLiteral("choisirButton"));
    row->addWidget(m_choose);
    column->addLayout(row);
    return card;
}

QWidget* ImportElevesPage::buildErrorCard()
{
    const ColorScheme& colors = Theme::colors();
    QVBoxLayout* column = nullptr;
    QFrame* card = StudentEntryParts::card(colors.errorContainer, column, nullptr);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(pictogram(MaterialIcon::pixmap(MaterialIcon::Kind::error, colors.error, kCardIconSize), card), 0, Qt::AlignTop);
    m_errorLabel = new PlainLabel(QString(), card);
    m_errorLabel->setObjectName(QStringLiteral("messageErreur"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(Theme::bodyMedium());
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(Theme::css(colors.onErrorContainer)));
    row->addWidget(m_errorLabel, 1);
    column->addLayout(row);
    m_errorCard = card;
    return card;
}

QWidget* ImportElevesPage::buildPreview()
{
    m_previewSection = new QWidget;
    auto* column = new QVBoxLayout(m_previewSection);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QFont titleFont = Theme::titleMedium();
    titleFont.setWeight(QFont::Bold);
    m_previewTitle = StudentEntryParts::titleText(QString(), titleFont, m_previewSection);
    column->addWidget(m_previewTitle);
    m_table = new QTableView(m_previewSection);
    m_table->setObjectName(QStringLiteral("apercuTable"));
    m_apercu = new ImportApercuModel(m_table);
    m_table->setModel(m_apercu);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->hide();
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setDefaultSectionSize(kUniformColumnWidth);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Names start where their cells do, and a left-out column's cross stands right before its name.
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The table scrolls sideways inside the page's width: its columns never widen the page.
    m_table->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_table->setStyleSheet(QStringLiteral("QTableView { border: 1px solid %1; border-radius: 8px; background: %2; gridline-color: %1; }"
                                          "QHeaderView::section { background: %3; border: none; border-bottom: 1px solid %1;"
                                          " padding: 6px 10px; font-weight: 600; }")
                               .arg(Theme::css(Theme::colors().outlineVariant), Theme::css(Theme::colors().surfaceContainerLowest),
                                    Theme::css(Theme::colors().surfaceContainer)));
    column->addWidget(m_table);
    m_ignoredLabel = StudentEntryParts::mutedText(QString(), m_previewSection);
    m_ignoredLabel->setObjectName(QStringLiteral("colonnesNonImportees"));
    m_ignoredLabel->setWordWrap(true);
    column->addWidget(m_ignoredLabel);
    m_unclosedQuoteLabel = new PlainLabel(QString(), m_previewSection);
    m_unclosedQuoteLabel->setObjectName(QStringLiteral("guillemetNonFerme"));
    m_unclosedQuoteLabel->setWordWrap(true);
    m_unclosedQuoteLabel->setFont(Theme::bodyMedium());
    m_unclosedQuoteLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::css(MeaningColors::warning())));
    column->addWidget(m_unclosedQuoteLabel);
    m_import = StudentEntryParts::filledBusyButton(
        MaterialIcon::icon(MaterialIcon::Kind::upload, Theme::colors().onPrimary, 18), QStringLiteral("Importer"),
        m_previewSection);
    m_import->setObjectName(QStringLiteral("importerButton"));
    column->addLayout(rightAligned(m_import));
    return m_previewSection;
}

void ImportElevesPage::resetState()
{
    m_errorText.reset();
    m_fileName.reset();
    m_result.reset();
    releaseBeside(m_rows);
    m_apercu->reset({}, {}, {});
    m_columns.clear();
    m_ignoredColumns.clear();
    m_unclosedQuoteLine.reset();
    fillTable();
}

void ImportElevesPage::fillTable()
{
    m_apercu->setHeaderFont(m_table->horizontalHeader()->font());
    sizeColumns();
    int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
    for (int r = 0; r < m_apercu->rowCount(); ++r)
        height += m_table->rowHeight(r);
    height += m_table->horizontalScrollBar()->sizeHint().height();
    m_table->setFixedHeight(height);
}

void ImportElevesPage::sizeColumns()
{
    if (m_columns.size() > kMeasuredColumns)
        return;
    m_table->resizeColumnsToContents();
    QHeaderView* header = m_table->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        if (header->sectionSize(c) > kMaxColumnWidth)
            header->resizeSection(c, kMaxColumnWidth);
}

void ImportElevesPage::setError(const QString& text)
{
    m_errorText = text;
    redraw();
}

void ImportElevesPage::redraw()
{
    m_fileLabel->setText(m_fileName.value_or(QStringLiteral("Aucun fichier sélectionné")));
    m_fileLabel->update();
    m_back->setEnabled(!m_importing);
    m_choose->setEnabled(!m_importing);
    m_errorCard->setVisible(m_errorText.has_value());
    m_errorLabel->setText(m_errorText.value_or(QString()));
    m_previewSection->setVisible(m_apercu->rowCount() > 0);
    m_previewTitle->setText(QStringLiteral("Aperçu (%1 première(s) ligne(s))").arg(m_apercu->rowCount()));
    m_ignoredLabel->setVisible(!m_ignoredColumns.isEmpty());
    m_ignoredLabel->setText(QStringLiteral("Colonnes non importées (marquées d’une croix) : ") + namesOf(m_ignoredColumns)
                            + QStringLiteral("."));
    m_unclosedQuoteLabel->setVisible(m_unclosedQuoteLine.has_value());
    m_unclosedQuoteLabel->setText(unclosedQuoteText());
    if (m_importing) {
        m_import->setText(QStringLiteral("Importation..."));
        m_import->setBusy(true);
    } else {
        m_import->setBusy(false);
        m_import->setText(QStringLiteral("Importer"));
    }
    if (m_summary && (!m_result || m_importing)) {
        delete m_summary;
        m_summary = nullptr;
    }
    if (m_result && !m_summary) {
        m_summary = new ImportElevesResume(*m_result, m_ignoredColumns.isEmpty() ? QString() : namesOf(m_ignoredColumns),
                                           unclosedQuoteText(), m_summarySection);
        m_summaryColumn->insertWidget(0, m_summary);
    }
    m_summarySection->setVisible(m_result.has_value() && !m_importing);
}

QCoro::Task<> ImportElevesPage::_choisirFichier()
{
    resetState();
    redraw();
    const quint64 pick = ++m_pick;
    StillShown shown(this);
    std::optional<FilePicker::PickedFile> picked = co_await FilePicker::pickFile(
        this, {QStringLiteral("Fichiers CSV ou Excel"), {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")},
               true, tailleMaximale});
    if (!shown || !picked || pick != m_pick)
        co_return;
    const qint64 size = picked->bytes ? picked->bytes->size() : picked->size;
    if (size > tailleMaximale) {
        setError(tooLargeError(size));
        co_return;
    }
    if (!picked->bytes) {
        setError(QStringLiteral("Impossible de lire le fichier."));
        co_return;
    }
    const QString name = picked->name;
    const QString extension = StudentFileReader::extensionOf(name);
    QByteArray bytes = std::move(*picked->bytes);
    picked.reset();
    // A large file takes seconds to read: the window stays with the user meanwhile.
    Lecture lecture = co_await QtConcurrent::run(lire, std::move(bytes), extension == u"csv");
    if (!shown || pick != m_pick)
        co_return;
    if (lecture.erreur) {
        setError(readingError(extension, *lecture.erreur));
        co_return;
    }
    if (lecture.contenu.lignes.isEmpty()) {
        setError(QStringLiteral("Le fichier est vide ou non reconnu."));
        co_return;
    }
    m_fileName = name;
    m_columns = std::move(lecture.contenu.colonnes);
    m_rows = std::move(lecture.contenu.lignes);
    m_unclosedQuoteLine = lecture.contenu.guillemetNonFerme;
    m_ignoredColumns = std::move(lecture.colonnesIgnorees);
    m_apercu->reset(std::move(lecture.nomsAffiches), std::move(lecture.ignorees), std::move(lecture.apercu));
    fillTable();
    redraw();
}

QCoro::Task<> ImportElevesPage::_importer()
{
    if (!m_fileName || m_rows.isEmpty() || m_importing)
        co_return;
    m_importing = true;
    m_errorText.reset();
    m_result.reset();
    redraw();
    StillShown shown(this);
    std::optional<QString> failure;
    bool dejaInseres = false;
    try {
        const ImportElevesResult result = co_await AppDatabase::instance().importEleves(
            {.anneeScolaireUuid = m_anneeUuid, .classeUuid = m_classeUuid, .ecoleUuid = m_ecoleUuid, .lignes = m_rows,
             .salleUuid = m_salleUuid});
        if (!shown)
            co_return;
        m_result = result;
        m_aInsere = m_aInsere || result.inseres > 0;
    } catch (const ImportElevesInterrompu& stopped) {
        failure = stopped.displayText();
        dejaInseres = stopped.dejaTraites().inseres > 0;
    } catch (const std::exception& error) {
        failure = ::errorText(error);
    }
    if (!shown)
        co_return;
    // The rows stored before a failure stay: the list must show them on the way back.
    m_aInsere = m_aInsere || dejaInseres;
    if (failure)
        m_errorText = QStringLiteral("Erreur lors de l'importation : ") + *failure;
    m_importing = false;
    redraw();
}

QList<ImportElevesPage::Ligne> ImportElevesPage::preview() const
{
    QList<Ligne> lignes;
    for (const QStringList& cells : m_apercu->cells()) {
        Ligne ligne;
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            ligne.insert(m_columns.at(c), cells.value(c));
        lignes.append(std::move(ligne));
    }
    return lignes;
}

QString ImportElevesPage::unclosedQuoteText() const
{
    if (!m_unclosedQuoteLine)
        return {};
    return QStringLiteral("Guillemet non fermé à partir de la ligne %1 : les lignes suivantes n'ont pas été lues.")
        .arg(*m_unclosedQuoteLine);
}

StudentFileReader::Contenu ImportElevesPage::_parseCsv(const QByteArray& bytes)
{
    return StudentFileReader::parseCsv(bytes);
}

StudentFileReader::Contenu ImportElevesPage::_parseExcel(const QByteArray& bytes)
{
    return StudentFileReader::parseExcel(bytes);
}

QCoro::Task<> ImportElevesPage::_terminerImport()
{
    // Any import of this visit counts: the latest may have found only duplicates of an earlier one.
    const bool inseres = m_aInsere;
    // The school page closes the screen meanwhile: the callback is kept in this frame.
    const std::function<QCoro::Task<>(bool)> onImportElevesTermine = m_onImportElevesTermine;
    co_await onImportElevesTermine(inseres);
}
