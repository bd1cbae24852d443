#pragma once

#include "pages/student/student_file_reader.h"
#include "store/app_database.h"
#include "store/import_eleves_result.h"

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BusyButton;
class ImportApercuModel;
class ImportElevesResume;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;
class QVBoxLayout;

// Imports a list of students from a CSV file or an xlsx workbook into the school year, class
// and room chosen on the school page: the file is read and previewed first, then imported in
// one go, and the outcome summed up.
class ImportElevesPage : public QWidget {
    Q_OBJECT

public:
    using Ligne = AppDatabase::LigneImport;

    ImportElevesPage(QString ecoleUuid, QString anneeUuid, QString classeUuid, std::optional<QString> salleUuid,
                     QString anneeLabel, QString sectionLabel, QString classeLabel, std::optional<QString> salleLabel,
                     bool integre, std::function<void()> onFermer,
                     std::function<QCoro::Task<>(bool)> onImportElevesTermine, QWidget* parent = nullptr);
    ~ImportElevesPage() override;

    // The columns that the format names, as the screen lists them.
    static const QStringList& colonnesPrisesEnCharge();
    static constexpr int tailleApercu = 5;
    // A larger file is refused before it is read: the same ceiling as a workbook's entry.
    static constexpr qint64 tailleMaximale = 64LL * 1024 * 1024;

    QCoro::Task<> _choisirFichier();
    QCoro::Task<> _importer();
    QCoro::Task<> _terminerImport();
    // The rows and the header's column names; no row when the file holds no data line.
    static StudentFileReader::Contenu _parseCsv(const QByteArray& bytes);
    // Throws when the bytes are no readable workbook.
    static StudentFileReader::Contenu _parseExcel(const QByteArray& bytes);

    const std::optional<QString>& fileName() const { return m_fileName; }
    const ImportLignes& rows() const { return m_rows; }
    // The first rows as the preview shows them (a long value cut).
    QList<Ligne> preview() const;
    const QStringList& columns() const { return m_columns; }
    // The file's columns that the import does not read, in file order.
    const QStringList& ignoredColumns() const { return m_ignoredColumns; }
    // Where a quote of the CSV file opened that never closes, said under the preview and in
    // the summary; empty when every quote closes.
    QString unclosedQuoteText() const;
    const std::optional<QString>& errorText() const { return m_errorText; }
    bool isImporting() const { return m_importing; }
    const std::optional<ImportElevesResult>& result() const { return m_result; }

    QToolButton* backButton() const { return m_back; }
    QPushButton* chooseButton() const { return m_choose; }
    BusyButton* importButton() const { return m_import; }
    QPushButton* finishButton() const { return m_finish; }
    QTableView* previewTable() const { return m_table; }
    QLabel* previewTitle() const { return m_previewTitle; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QLabel* ignoredColumnsLabel() const { return m_ignoredLabel; }
    QLabel* unclosedQuoteLabel() const { return m_unclosedQuoteLabel; }
    QLabel* fileNameLabel() const { return m_fileLabel; }
    ImportElevesResume* summary() const { return m_summary; }

private:
    QWidget* buildFormatCard();
    QWidget* buildFileCard();
    QWidget* buildErrorCard();
    QWidget* buildPreview();
    void resetState();
    void redraw();
    void fillTable();
    void sizeColumns();
    void setError(const QString& text);

    const QString m_ecoleUuid;
    const QString m_anneeUuid;
    const QString m_classeUuid;
    const std::optional<QString> m_salleUuid;
    const std::function<void()> m_onFermer;
    const std::function<QCoro::Task<>(bool)> m_onImportElevesTermine;

    std::optional<QString> m_fileName;
    ImportLignes m_rows;
    QStringList m_columns;
    QStringList m_ignoredColumns;
    std::optional<qsizetype> m_unclosedQuoteLine;
    std::optional<QString> m_errorText;
    bool m_importing = false;
    quint64 m_pick = 0;  // the latest pick: an older one that ends later is dropped
    std::optional<ImportElevesResult> m_result;
    bool m_aInsere = false;  // some import of this visit inserted rows

    QVBoxLayout* m_column;
    QToolButton* m_back;
    QPushButton* m_choose;
    QLabel* m_fileLabel;
    QWidget* m_errorCard;
    QLabel* m_errorLabel;
    QWidget* m_previewSection;
    QLabel* m_previewTitle;
    QTableView* m_table;
    ImportApercuModel* m_apercu;
    QLabel* m_ignoredLabel;
    QLabel* m_unclosedQuoteLabel;
    BusyButton* m_import;
    QWidget* m_summarySection;
    QVBoxLayout* m_summaryColumn;
    ImportElevesResume* m_summary = nullptr;
    QPushButton* m_finish;
};
