#pragma once

#include "sqlite/sql_row.h"

#include <QFrame>

#include <optional>

// One pupil statistics row with the staff row of its period: pupils, teachers, administrative
// staff and workers, then the rooms of each class of the row's level.
class StatistiqueResume : public QFrame {
    Q_OBJECT

public:
    StatistiqueResume(const SqlRow& statistique, const std::optional<SqlRow>& personnel, QWidget* parent = nullptr);

    // 0 without a row or a value; a number's whole part; a text read as a whole number.
    static qint64 _nombre(const std::optional<SqlRow>& row, const QString& column);
    // The stored total unless it is 0, else the parts' sum when positive, else 0.
    static qint64 _total(const std::optional<SqlRow>& row, const QString& total, const QString& premier,
                         const QString& second);
    // The room count at each class label's position of nbre_salle; "0" when missing or empty.
    static QStringList sallesParClasse(const SqlRow& statistique);
    static bool estBrouillon(const SqlRow& row);
};
