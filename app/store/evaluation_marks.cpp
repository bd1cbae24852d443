#include "store/evaluation_marks.h"

#include "received/received_row_edit.h"
#include "received/received_versions.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/marks_text.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

namespace {

constexpr char kMarksColumn[] = "cotes";

// A marks row of the evaluation, its text read.
struct MarksRow {
    QString uuid;
    MarksText::Read marks;
};

Q_LOGGING_CATEGORY(marksLog, "dorvel.cotes")

// What was said of a row, by the row and its text: a row is said once, and again once its text
// changes. Marks are read on the store's worker alone, which keeps its own memory of them.
bool firstTimeSaid(const QString& uuid, const std::optional<QString>& text)
{
    thread_local QHash<QString, std::size_t> said;
    const std::size_t textHash = qHash(text.value_or(QString()));
    const auto found = said.constFind(uuid);
    if (found != said.cend() && *found == textHash)
        return false;
    said.insert(uuid, textHash);
    return true;
}

void sayOnce(const QString& uuid, const std::optional<QString>& text, const MarksText::Read& marks)
{
    const std::size_t others = marks.others();
    if ((marks.readable() && others == 0) || !firstTimeSaid(uuid, text))
        return;
    if (!marks.readable())
        qCWarning(marksLog).noquote() << QStringLiteral("Cotes de la ligne « %1 » ignorées : elles %2.")
                                    .arg(uuid, MarksText::faultText(marks.fault));
    else
        qCWarning(marksLog).noquote() << QStringLiteral("Cotes de la ligne « %1 » : %2 valeur(s) ni nombre ni null, gardée(s) telle(s) "
                                               "que reçue(s) et lue(s) comme sans cote.")
                                    .arg(uuid)
                                    .arg(others);
}

// The evaluation's marks rows in the order every installation reads them: by uuid.
SqlRows rowsOf(SqliteDatabase& db, const QString& evaluationUuid)
{
    return db.query(QStringLiteral("SELECT uuid, %1 FROM %2 WHERE evaluation_uuid = ? ORDER BY uuid")
                        .arg(EvaluationMarks::column(), EvaluationMarks::table()),
                    {evaluationUuid});
}

MarksRow readRow(const SqlRow& row)
{
    MarksRow read{row.textOr(QStringLiteral("uuid")), {}};
    const std::optional<QString> text = row.text(EvaluationMarks::column());
    read.marks = MarksText::read(text);
    sayOnce(read.uuid, text, read.marks);
    return read;
}

// The pupils whose mark the user cleared.
QSet<QString> clearedOf(const Cotes& given)
{
    QSet<QString> cleared;
    for (const auto& [pupil, mark] : given)
        if (!mark)
            cleared.insert(pupil);
    return cleared;
}

// The cleared pupils a row gives a mark, each as none: a cleared mark left in a later row would
// come back to every reader once the first row holds none.
Cotes markedAmong(const MarksText::Read& marks, const QSet<QString>& cleared)
{
    Cotes clearing;
    if (cleared.isEmpty())
        return clearing;
    for (const MarksText::Member& member : marks.members)
        if (member.isMark() && member.mark && cleared.contains(member.pupil))
            clearing.append({member.pupil, std::nullopt});
    return clearing;
}

// True when every expression holds a JSON object; none is asked its type before all are known
// to be JSON.
QString allObjects(std::initializer_list<QString> values)
{
    QStringList valid;
    QStringList objects;
    for (const QString& value : values) {
        valid.append(QStringLiteral("json_valid(") + value + QLatin1Char(')'));
        objects.append(QStringLiteral("json_type(") + value + QStringLiteral(") = 'object'"));
    }
    return QStringLiteral("(CASE WHEN ") + valid.join(QStringLiteral(" AND ")) + QStringLiteral(" THEN ")
        + objects.join(QStringLiteral(" AND ")) + QStringLiteral(" END)");
}

// A value of json_each as a member of the object json_group_object builds.
const QString kMember = QStringLiteral("CASE WHEN type IN ('object', 'array') THEN json(value) ELSE value END");

} // namespace

const QString& EvaluationMarks::table()
{
    static const QString name = QStringLiteral("dorvel_cote");
    return name;
}

const QString& EvaluationMarks::column()
{
    static const QString name = QString::fromLatin1(kMarksColumn);
    return name;
}

bool EvaluationMarks::holdsMarks(const QString& table, const QString& column)
{
    return table == EvaluationMarks::table() && column == EvaluationMarks::column();
}

bool EvaluationMarks::holdsMarks(const QString& table, std::string_view column)
{
    return table == EvaluationMarks::table() && column == kMarksColumn;
}

Cotes EvaluationMarks::readNow(SqliteDatabase& db, const QString& evaluationUuid)
{
    Cotes marks;
    // Where each pupil stands in marks, and whether a row gave it a mark yet: an empty entry of
    // one row never hides the mark a later row holds.
    QHash<QString, qsizetype> at;
    for (const SqlRow& row : rowsOf(db, evaluationUuid)) {
        const MarksRow read = readRow(row);
        for (const MarksText::Member& member : read.marks.members) {
            const std::optional<double> mark = member.isMark() ? member.mark : std::nullopt;
            const auto found = at.constFind(member.pupil);
            if (found == at.constEnd()) {
                at.insert(member.pupil, marks.size());
                marks.append({member.pupil, mark});
            } else if (!marks.at(found.value()).second) {
                marks[found.value()].second = mark;
            }
        }
    }
    return marks;
}

void EvaluationMarks::writeNow(SqliteDatabase& db, const QString& evaluationUuid, const Cotes& given)
{
    if (given.isEmpty())
        return;
    MarksText::requireFinite(given);
    std::vector<MarksRow> readable;
    for (const SqlRow& row : rowsOf(db, evaluationUuid))
        if (MarksRow read = readRow(row); read.marks.readable())
            readable.push_back(std::move(read));
    if (readable.empty()) {
        AppDatabase::insertNewRowNow(db, table(), {{QStringLiteral("evaluation_uuid"), evaluationUuid}, {column(), MarksText::encode(given)}});
        return;
    }
    // Each row's text is made before any is written, so that a refused one leaves all as they were.
    const QSet<QString> cleared = clearedOf(given);
    std::vector<std::pair<QString, QString>> texts;
    for (std::size_t i = 0; i < readable.size(); ++i) {
        const Cotes changes = i == 0 ? given : markedAmong(readable[i].marks, cleared);
        if (!changes.isEmpty())
            texts.emplace_back(readable[i].uuid, MarksText::withMarks(readable[i].marks, changes));
    }
    for (const auto& [uuid, text] : texts)
        ReceivedRowEdit::writeNow(db, table(), uuid, {{column(), text}});
}

bool EvaluationMarks::pulledWithinBound(const std::string& utf8)
{
    return MarksText::withinBound(utf8);
}

QString EvaluationMarks::refusalLine(int count)
{
    return QStringLiteral("Table ") + table() + QStringLiteral(" : ") + QString::number(count)
        + QStringLiteral(" ligne(s) reçue(s) refusée(s), des cotes de plus de %1 élèves.").arg(MarksText::maxPupils());
}

QString EvaluationMarks::ofOnePupil(const QString& local, const QString& pulled)
{
    const QString received = QStringLiteral("COALESCE(") + pulled + QStringLiteral(", '{}')");
    return QStringLiteral("CASE WHEN ") + allObjects({local, received})
        + QStringLiteral(" THEN (SELECT json_group_object(key, ") + kMember
        + QStringLiteral(") FROM (SELECT key, type, value FROM json_each(") + local
        + QStringLiteral(") WHERE key IS NOT ? AND key NOT IN (SELECT key FROM json_each(") + received
        + QStringLiteral(")) UNION ALL SELECT key, type, value FROM json_each(") + received
        + QStringLiteral("))) ELSE ") + pulled + QStringLiteral(" END");
}

QString EvaluationMarks::againstReceived(const QString& local, const QString& received, const QString& pulled,
                                         const QString& otherwise)
{
    // The three maps' members side by side, one row a pupil, gathered by sorting: the cost
    // follows the maps' sizes, not their product. Side 0 is here, 1 received, 2 pulled.
    const QString sides = QStringLiteral("SELECT 0 AS side, key, type, value, id FROM json_each(") + local
        + QStringLiteral(") UNION ALL SELECT 1, key, type, value, id FROM json_each(") + received
        + QStringLiteral(") UNION ALL SELECT 2, key, type, value, id FROM json_each(") + pulled + QLatin1Char(')');
    const auto of = [](int side, const char* column) {
        return QStringLiteral("max(CASE WHEN side = %1 THEN %2 END)").arg(side).arg(QLatin1String(column));
    };
    const QString pupils = QStringLiteral("SELECT key, max(side = 0) AS here, max(side = 1) AS kept, "
                                          "max(side = 2) AS came, ")
        + of(0, "type") + QStringLiteral(" AS here_type, ") + of(0, "value") + QStringLiteral(" AS here_value, ")
        + of(1, "type") + QStringLiteral(" AS kept_type, ") + of(1, "value") + QStringLiteral(" AS kept_value, ")
        + of(2, "type") + QStringLiteral(" AS came_type, ") + of(2, "value") + QStringLiteral(" AS came_value, ")
        + QStringLiteral("min(CASE WHEN side = 0 THEN id END) AS here_at, min(CASE WHEN side = 2 THEN id END) AS came_at "
                         "FROM (")
        + sides + QStringLiteral(") GROUP BY key");
    // A mark as received, whatever form of number it is written in (12 or 12.0); of another JSON
    // type it is a change, though its value reads the same (true and 1).
    const auto kind = [](const char* type) {
        return QStringLiteral("(CASE WHEN %1 IN ('integer', 'real') THEN 'number' ELSE %1 END)").arg(QLatin1String(type));
    };
    const QString unchanged = QStringLiteral("(kept AND ") + kind("kept_type") + QStringLiteral(" IS ") + kind("here_type")
        + QStringLiteral(" AND ") + ReceivedVersions::unchangedHere(QStringLiteral("kept_value"), QStringLiteral("here_value"))
        + QLatin1Char(')');
    const QString takesPulled = QStringLiteral("came AND NOT (here AND NOT ") + unchanged + QLatin1Char(')');
    const QString chosen = QStringLiteral("SELECT key, CASE WHEN ") + takesPulled
        + QStringLiteral(" THEN came_type ELSE here_type END AS type, CASE WHEN ") + takesPulled
        + QStringLiteral(" THEN came_value ELSE here_value END AS value FROM (") + pupils
        + QStringLiteral(") WHERE here OR came ORDER BY here_at IS NULL, here_at, came_at");
    return QStringLiteral("CASE WHEN ") + allObjects({local, received, pulled})
        + QStringLiteral(" THEN (SELECT json_group_object(key, ") + kMember + QStringLiteral(") FROM (") + chosen
        + QStringLiteral(")) ELSE ") + otherwise + QStringLiteral(" END");
}
