#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPlainTextEdit;

// The report dialog of the record's header: a note and the conduct points it deducts.
class SignalementDialog : public QDialog {
    Q_OBJECT

public:
    enum class Genre { absence, comportement };

    struct Saisie {
        QString note;
        QString points;
    };

    SignalementDialog(Genre genre, const QString& nomComplet, QWidget* parent = nullptr);

    // The typed note and points when the user reports; nothing when cancelled.
    static QCoro::Task<std::optional<Saisie>> demander(QWidget* parent, Genre genre, QString nomComplet);

    // The trimmed text read as a whole number (0 when it is not one), held within 0 to 100.
    static int pointsRetranches(const QString& typed);

    QPlainTextEdit* noteEdit() const { return m_note; }
    QLineEdit* pointsEdit() const { return m_points; }

private:
    QPlainTextEdit* m_note;
    QLineEdit* m_points;
};
