/*
 * Settles which tables a push sends, to which endpoint, and how a stored row becomes JSON. The
 * bucket tables carry their endpoint and payload key with them, while bulkEndpoint derives the
 * endpoint of a bulk table from its name. columnKinds sorts a table's columns by declared type and
 * bulkRow relies on the result, so the kinds must come from the same table as the row.
 */
#include "services/push_payload.h"

#include "services/sync_json.h"

#include <algorithm>

const QList<PushPayload::Bucket>& PushPayload::buckets()
{
    static const QList<Bucket> buckets = {
        {QStringLiteral("dorvel_utilisateur"), QStringLiteral("/utilisateur"), QStringLiteral("utilisateurs")},
        {QStringLiteral("dorvel_ecole"), QStringLiteral("/ecole"), QStringLiteral("ecoles")},
        {QStringLiteral("dorvel_affectation"), QStringLiteral("/affectation"), QStringLiteral("affectations")},
    };
    return buckets;
}

bool PushPayload::sendsRows(const QString& table)
{
    return bulkTables().contains(table)
        || std::any_of(buckets().begin(), buckets().end(), [&](const Bucket& bucket) { return bucket.table == table; });
}

const QStringList& PushPayload::bulkTables()
{
    // The three bucket tables are absent here, so no table is listed in both ways of sending.
    static const QStringList tables = {
        QStringLiteral("dorvel_section_ecole"),     QStringLiteral("dorvel_salle"),
        QStringLiteral("dorvel_eleve"),             QStringLiteral("dorvel_eleve_salle_annee"),
        QStringLiteral("dorvel_lecon"),             QStringLiteral("dorvel_type_evaluation"),
        QStringLiteral("dorvel_evaluation"),        QStringLiteral("dorvel_cote"),
        QStringLiteral("dorvel_personnel"),         QStringLiteral("dorvel_fonction"),
        QStringLiteral("dorvel_frais"),             QStringLiteral("dorvel_cout_frais"),
        QStringLiteral("dorvel_personnel_fonction"), QStringLiteral("dorvel_paiement"),
        QStringLiteral("dorvel_raison_reduction"),  QStringLiteral("dorvel_reduction"),
        QStringLiteral("dorvel_message"),           QStringLiteral("dorvel_cours_classe"),
        QStringLiteral("dorvel_cours_salle_annee"),
    };
    return tables;
}

QString PushPayload::bulkEndpoint(const QString& table)
{
    QString name = table;
    // The prefix is 7 characters long; a name without it is kept whole, so "dorvel_cote" and
    // "cote" both give "/cote/bulk".
    if (name.startsWith(QLatin1String("dorvel_")))
        name = name.mid(7);
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return QLatin1Char('/') + name + QStringLiteral("/bulk");
}

PushPayload::ColumnKinds PushPayload::columnKinds(const SqlRows& tableInfo)
{
    ColumnKinds kinds;
    for (const SqlRow& column : tableInfo) {
        const QString name = column.textOr(QStringLiteral("name"));
        // Upper-casing lets "blob" match, but the whole type must be equal: a "DATETIME" column
        // lands in neither set and its values are not cut.
        const QString type = column.textOr(QStringLiteral("type")).toUpper();
        if (type == QLatin1String("BLOB"))
            kinds.blobColumns.insert(name);
        else if (type == QLatin1String("DATE"))
            kinds.dateColumns.insert(name);
    }
    return kinds;
}

Json PushPayload::bulkRow(const SqlRow& row, const ColumnKinds& kinds)
{
    Json object = Json::object();
    for (const auto& [column, value] : row) {
        // The column stays in the object with a null value instead of being left out.
        if (kinds.blobColumns.contains(column)) {
            object[column.toStdString()] = nullptr;
        } else if (kinds.dateColumns.contains(column) && value.typeId() == QMetaType::QString
                   && value.toString().size() > 10) {
            // "2024-03-05 08:30:00" has 19 characters and is cut to "2024-03-05"; a text of 10 or
            // fewer, or a value that is not text, goes through fromVariant.
            object[column.toStdString()] = value.toString().left(10).toStdString();
        } else {
            object[column.toStdString()] = SyncJson::fromVariant(value);
        }
    }
    return object;
}
