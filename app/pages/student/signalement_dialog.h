#pragma once

#include "platform/ui/saving_dialog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

// The report dialog of the record's header: a note and the conduct points it deducts. It closes
// only once the report is written, and keeps what was typed when it could not be.
class SignalementDialog : public SavingDialog {
    Q_OBJECT

public:
    enum class Genre { absence, comportement };

    struct Saisie {
        QString note;
        QString points;
    };

    // Writes the report (and says why when it cannot); whether it was written.
    using Envoi = std::function<QCoro::Task<bool>(Saisie)>;

    SignalementDialog(Genre genre, const QString& nomComplet, Envoi envoi, QWidget* parent = nullptr);

    // The typed note and points once they are written; nothing when cancelled.
    static QCoro::Task<std::optional<Saisie>> demander(QWidget* parent, Genre genre, QString nomComplet, Envoi envoi);

    // The trimmed text read as a whole number (0 when it is not one), held within 0 to 100.
    static int pointsRetranches(const QString& typed);

    QPlainTextEdit* noteEdit() const { return m_note; }
    QLineEdit* pointsEdit() const { return m_points; }

protected:
    std::optional<QString> saisieEnCours() const override;

private:
    void _signaler();

    Envoi m_envoi;
    QString m_nomComplet;
    QPlainTextEdit* m_note;
    QLineEdit* m_points;
    std::optional<Saisie> m_ecrite;
};
