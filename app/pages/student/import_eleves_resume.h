#pragma once

#include "store/import_eleves_result.h"

#include <QFrame>
#include <QStringList>

class QListView;

// The outcome of an import: the students inserted, the rows skipped as duplicates and for a
// missing name, the students imported without the birth date they gave, with that text (each
// only when there are some), and the total of the rows processed.
class ImportElevesResume : public QFrame {
    Q_OBJECT

public:
    // ignoredColumns: the file's columns that the import did not read, named under the counts;
    // unclosedQuote: where the file's reading stopped on a quote that never closes.
    explicit ImportElevesResume(const ImportElevesResult& result, const QString& ignoredColumns = QString(),
                                const QString& unclosedQuote = QString(), QWidget* parent = nullptr);

    // Whether the card shows the success look (something was inserted).
    bool isSuccess() const { return m_success; }
    // The labels of the lines shown, in order, the total last.
    QStringList lineLabels() const { return m_labels; }
    int total() const { return m_total; }
    // "Colonnes ignorées : …", empty when every column was read.
    QString ignoredColumnsText() const { return m_ignoredText; }
    QString unclosedQuoteText() const { return m_unclosedQuoteText; }
    // The students whose birth date was not read, one line each; null when there are none.
    QListView* unreadableDatesList() const { return m_unreadableDates; }

private:
    void addLine(QWidget* icon, const QString& label, const QColor& color, int count, const QString& explanation);
    void addUnreadableDates(const QList<ImportElevesResult::DateNonReconnue>& dates);

    bool m_success;
    int m_total;
    QStringList m_labels;
    QString m_ignoredText;
    QString m_unclosedQuoteText;
    QListView* m_unreadableDates = nullptr;
};
