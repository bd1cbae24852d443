#include "services/push_payload.h"

#include <QByteArray>

const QStringList& PushPayload::bulkTables()
{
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
        const QString type = column.textOr(QStringLiteral("type")).toUpper();
        if (type == QLatin1String("BLOB"))
            kinds.blobColumns.insert(name);
        else if (type == QLatin1String("DATE"))
            kinds.dateColumns.insert(name);
    }
    return kinds;
}

Json PushPayload::valueToJson(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        Json bytes = Json::array();
        for (const char byte : value.toByteArray())
            bytes.push_back(static_cast<unsigned char>(byte));
        return bytes;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool();
    default:
        return value.toString().toStdString();
    }
}

Json PushPayload::rowToJson(const SqlRow& row)
{
    Json object = Json::object();
    for (const auto& [column, value] : row)
        object[column.toStdString()] = valueToJson(value);
    return object;
}

Json PushPayload::rowsToJson(const SqlRows& rows)
{
    Json list = Json::array();
    for (const SqlRow& row : rows)
        list.push_back(rowToJson(row));
    return list;
}

Json PushPayload::bulkRow(const SqlRow& row, const ColumnKinds& kinds)
{
    Json object = Json::object();
    for (const auto& [column, value] : row) {
        if (kinds.blobColumns.contains(column)) {
            object[column.toStdString()] = nullptr;
        } else if (kinds.dateColumns.contains(column) && value.typeId() == QMetaType::QString
                   && value.toString().size() > 10) {
            object[column.toStdString()] = value.toString().left(10).toStdString();
        } else {
            object[column.toStdString()] = valueToJson(value);
        }
    }
    return object;
}
