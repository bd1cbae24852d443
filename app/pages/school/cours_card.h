#pragma once

#include "models/cours_item.h"
#include "sqlite/sql_row.h"

#include <QFrame>

#include <functional>
#include <optional>

// One course of the courses tab. It opens the course file only when a room is chosen.
class CoursCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int cardHeight = 196;

    struct Contexte {
        std::optional<QString> salleUuid;
        std::optional<QString> classeUuid;
        std::optional<QString> anneeUuid;
        QString ecoleUuid;
    };

    CoursCard(SqlRow cours, Contexte contexte, std::function<void(const CoursItem&)> onOuvrir, QWidget* parent = nullptr);

    // The name's first two characters upper-cased, the whole name when shorter.
    static QString codeOf(const QString& nom);
    // "n leçon" for 0 and 1, "n leçons" from 2 on; likewise for evaluations.
    static QString compte(qint64 nombre, const QString& singulier, const QString& pluriel);
    static CoursItem itemOf(const SqlRow& cours, const Contexte& contexte);

    bool ouvrable() const { return m_contexte.salleUuid.has_value(); }
    QString nom() const;
    QStringList chipTexts() const;
    QString profLine() const;

private:
    void ouvrir();
    SqlRow m_cours;
    Contexte m_contexte;
    std::function<void(const CoursItem&)> m_onOuvrir;
};
