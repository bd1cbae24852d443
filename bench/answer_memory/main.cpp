/*
 * Measures how far the process's memory climbs while the client handles large answers, and prints
 * one line per case on standard error. A local server produces the bodies piece by piece, so they
 * need not exist whole on the sending side. A case installs its answer, notes the idle memory,
 * runs a real request, download or synchronisation cycle, and reports the peak above that idle
 * level. The store is seeded with an administrator before the cycles, because their requests
 * depend on that user's school.
 */
#include "common/bench_environment.h"
#include "common/process_memory.h"
#include "config/app_mode.h"
#include "dev_server/local_test_server.h"
#include "platform/core/error_text.h"
#include "services/api_client.h"
#include "services/statistiques_ecole_service.h"
#include "services/sync_logger.h"
#include "services/sync_service.h"
#include "sqlite/sql_connection.h"
#include "store/app_database.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// The size a piece aims for; a list piece may exceed it by part of a row, since rows are added
// whole.
constexpr qint64 kPiece = 256 * 1024;
const QString kPrefix = QStringLiteral("/demo/dorvel");

using RowMaker = std::function<QByteArray(qint64 index)>;

// A list answer whose rows are all of one length, so any piece of it can be made from its
// offset and the server never holds the whole body.
class ListBody {
public:
    // The unit is one row plus its separator, and the count is rounded down but never below one.
    // For a size of 1000, a head of 30, a tail of 3 and rows of 99, the unit is 100, nine rows fit
    // and the real size is 933. m_row must stay declared before m_unit, and m_unit before m_rows,
    // since each is computed from the one before.
    ListBody(qint64 size, QByteArray head, QByteArray tail, RowMaker row)
        : m_head(std::move(head)), m_tail(std::move(tail)), m_row(std::move(row)), m_unit(m_row(0).size() + 1),
          m_rows(std::max<qint64>(1, (size - m_head.size() - m_tail.size()) / m_unit))
    {
    }

    // The exact length of the generated body, which is what must be announced; it can be less than
    // the size asked for, or more when one row alone exceeds it.
    qint64 size() const { return m_head.size() + m_rows * m_unit + m_tail.size(); }
    qint64 rows() const { return m_rows; }

    // Gives some bytes starting at the offset, not all that remain, so a reader advances by the
    // length it received. The offset falls in the head, the rows or the tail, and at the very end
    // the result is empty.
    QByteArray piece(qint64 offset) const
    {
        if (offset < m_head.size())
            return m_head.mid(offset);
        const qint64 inRows = offset - m_head.size();
        if (inRows >= m_rows * m_unit)
            return m_tail.mid(inRows - m_rows * m_unit);
        QByteArray bytes;
        // Starts at the row that contains the offset and adds whole rows. The last one ends in a
        // space instead of a comma, which keeps the JSON valid and the units equal.
        for (qint64 i = inRows / m_unit; i < m_rows && bytes.size() < kPiece; ++i)
            bytes += m_row(i) + (i + 1 < m_rows ? ',' : ' ');
        // Cuts what precedes the offset in the first row: with units of 100, position 250 in the
        // rows starts from row 2 and drops 50 bytes.
        return bytes.mid(inRows % m_unit);
    }

private:
    QByteArray m_head;
    QByteArray m_tail;
    RowMaker m_row;
    qint64 m_unit;
    qint64 m_rows;
};

// Zeros suit digits inside a string, whereas a JSON number may not start with them. Nothing is cut
// when the number is too wide, so rows keep one length up to index 99,999,999 at the default
// width.
QByteArray padded(qint64 i, int width = 8)
{
    return QByteArray::number(i).rightJustified(width, '0');
}

// Numbers padded with spaces keep every row at one length and stay numbers.
QByteArray number(qint64 i)
{
    return QByteArray::number(i).rightJustified(9, ' ');
}

// Short values cost a decoded value most per byte of text; longTexts adds an observation of a
// few sentences to each row.
QByteArray studentRow(qint64 i, bool longTexts = false)
{
    // The observation must be present in all rows of a body or in none, because ListBody measures
    // row 0 and assumes the others match.
    const QByteArray observation = longTexts
        ? R"(,"observation":"Élève assidu, participe volontiers en classe ; des progrès nets en mathématiques )"
          R"(depuis le deuxième trimestre, à encourager en lecture et en expression écrite.")"
        : QByteArray();
    // The texts count from 0 and the numeric id and sync from 1, so row 0 has the uuid
    // "eleve-00000000" and the id 1.
    const QByteArray n = padded(i);
    const QByteArray id = number(i + 1);
    return R"({"action":"I","uuid":"eleve-)" + n + R"(","id":)" + id + R"(,"sync":)" + id + R"(,"nom":"Nom)" + n
        + R"(","postnom":"Postnom)" + n + R"(","prenom":"Prenom)" + n + R"(","sexe":"M","date_naissance":"2012-04-05",)"
        + R"("lieux_naissance":"Kinshasa","adresse":"Avenue )" + n + R"(","telephone_1":"+24381)" + n
        + R"(","matricule_epst":"M)" + n + R"(","province_origine_id":)" + QByteArray::number(1 + i % 9)
        + R"(,"date_enregistrement":"2024-09-01T08:00:00.000")" + observation + '}';
}

QByteArray messageRow(qint64 i)
{
    const QByteArray n = padded(i);
    const QByteArray id = number(i + 1);
    return R"({"uuid":"message-)" + n + R"(","id":)" + id + R"(,"sync":)" + id + R"(,"objet":"Réunion des parents )" + n
        + R"(","message":"Les parents sont invités à la réunion du trimestre, samedi à 9 h, dans la grande salle.",)"
        + R"("date_message":"2025-01-15T08:00:00","niveau_uuid":"ecole-A","annee_scolaire_uuid":"annee-2025",)"
        + R"("point_retrancher":0})";
}

QByteArray feeCostRow(qint64 i)
{
    const QByteArray n = padded(i);
    const QByteArray id = number(i + 1);
    // The section repeats over seven values written with two digits, while the class differs in
    // each row; neither changes the row's length.
    return R"({"action":"I","uuid":"cout-)" + n + R"(","id":)" + id + R"(,"sync":)" + id
        + R"(,"annee_scolaire_uuid":"annee-2025","frais_uuid":"frais-1","section_uuid":"section-)" + padded(i % 7, 2)
        + R"(","classe_uuid":"classe-)" + n + R"(","cout":15000,"sigle_monnaie":"CDF"})";
}

QByteArray assignmentRow(qint64 i)
{
    const QByteArray n = padded(i);
    const QByteArray id = number(i + 1);
    // The user named here has the uuid that userRow gives to the same index.
    return R"({"action":"I","uuid":"affectation-)" + n + R"(","id":)" + id + R"(,"sync":)" + id
        + R"(,"utilisateur_uuid":"utilisateur-)" + n + R"(","ecole_uuid":"ecole-A","droit_uuid":"droit-enseignant",)"
        + R"("raison_affection":null,"date_affectation":"2024-09-01","date_revocation":null,"code":null})";
}

QByteArray userRow(qint64 i)
{
    const QByteArray n = padded(i);
    const QByteArray id = number(i + 1);
    return R"({"action":"I","uuid":"utilisateur-)" + n + R"(","id":)" + id + R"(,"sync":)" + id + R"(,"nom":"Utilisateur )"
        + n + R"(","adresse":"Avenue )" + n + R"(","email":null,"telephone":"+24381)" + n
        + R"(","type_utilisateur":0,"date_enregistrement":"2024-09-01T08:00:00.000"})";
}

// A statistics sheets download: every sheet carries a photo as base64 text, the largest of the
// answers read whole. Made piece by piece from its offset, like the rows above.
class SheetsBody {
public:
    // photoBytes is the length of the base64 text, which takes four characters for three bytes:
    // for 1,048,576 characters, 786,432 bytes are encoded. m_photo must be declared before m_unit,
    // because measuring row 0 already needs it.
    SheetsBody(qint64 size, qint64 photoBytes)
        : m_head(R"({"status":"ok","data":[)"), m_tail("]}"),
          m_photo(QByteArray(photoBytes * 3 / 4, '\x5a').toBase64()), m_unit(row(0).size() + 1),
          m_rows(std::max<qint64>(1, (size - m_head.size() - m_tail.size()) / m_unit))
    {
    }

    qint64 size() const { return m_head.size() + m_rows * m_unit + m_tail.size(); }

    // Unlike ListBody, this returns the rest of a single row per call. With a photo of 1 MiB in
    // it, one row is already far larger than kPiece.
    QByteArray piece(qint64 offset) const
    {
        if (offset < m_head.size())
            return m_head.mid(offset);
        const qint64 inRows = offset - m_head.size();
        if (inRows >= m_rows * m_unit)
            return m_tail.mid(inRows - m_rows * m_unit);
        const qint64 i = inRows / m_unit;
        return (row(i) + (i + 1 < m_rows ? ',' : ' ')).mid(inRows % m_unit);
    }

private:
    // The padding keeps the rows at one length, on which the offset arithmetic in piece depends.
    QByteArray row(qint64 i) const
    {
        const QByteArray n = QByteArray::number(i).rightJustified(8, '0');
        const QByteArray id = QByteArray::number(i + 1).rightJustified(9, ' ');
        return R"({"action":"I","uuid":"fiche-)" + n + R"(","id":)" + id + R"(,"sync":)" + id
            + R"(,"nom_etablissement":"EP )" + n + R"(","province":"Kinshasa","utilisateur_uuid":"u-autre","photo_1":")"
            + m_photo + R"("})";
    }

    QByteArray m_head;
    QByteArray m_tail;
    QByteArray m_photo;
    qint64 m_unit;
    qint64 m_rows;
};

LocalTestServer::Answer streamed(qint64 size, const QByteArray& contentType, bool chunked,
                                 std::function<QByteArray(qint64)> piece)
{
    LocalTestServer::Answer answer;
    // With a charset the test server leaves the body uncompressed.
    answer.contentType = contentType;
    // Must equal the total of what piece yields, so callers pass the body's own size() rather than
    // the size they asked for.
    answer.streamedLength = size;
    // A chunked answer carries no length in its headers, so the client learns the size while
    // reading.
    answer.chunked = chunked;
    answer.piece = std::move(piece);
    return answer;
}

// The content is the same at any offset, so one constant piece serves them all. The sizes used
// with it are whole MiB, each filled by exactly four pieces.
QByteArray filler(qint64)
{
    return QByteArray(kPiece, 'x');
}

// Standard output takes the synchronisation log; it goes nowhere while measuring.
class QuietLog {
public:
    // A duplicate of the descriptor is kept for the way back. Flushing first sends text already
    // buffered to the real output instead of losing it. If the null device cannot be opened, the
    // output stays as it was.
    QuietLog() : m_saved(dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            std::fclose(null);
        }
    }
    ~QuietLog()
    {
        // What was logged meanwhile may still be in the buffer; it must leave before the
        // descriptor is restored, or it would show up in the real output.
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

// idle must have been taken just before the measured work, since the result is a plain difference.
// With 128 MiB of answer and a peak 256 MiB above idle, the line shows 2.00x. It goes to standard
// error, which QuietLog leaves alone.
void report(const char* what, qint64 size, qint64 idle, const QString& outcome, const char* aim)
{
    // VmHWM is the kernel's highest resident size for the process, so memory already released by
    // now still counts.
    const qint64 above = ProcessMemory::statusField("VmHWM") - idle;
    // An answer above the limit is judged against the limit, not against its own size.
    const qint64 limit = ApiClient::instance().maxAnswerBytes();
    // If the limit were 200 MiB, a 300 MiB answer with a peak of 50 MiB above idle would show
    // 0.25x the limit besides 0.17x its size. The test for a positive limit also prevents a
    // division by zero.
    const QString limitRatio = size > limit && limit > 0
        ? QStringLiteral("  (%1x the limit)").arg(double(above) / double(limit), 0, 'f', 2)
        : QString();
    std::fprintf(stderr, "%-46s %8.1f MiB  peak above idle %8.1f MiB  (%5.2fx)%s  %s   aim: %s\n", what,
                 double(size) / kMiB, double(above) / kMiB, size > 0 ? double(above) / double(size) : 0.0,
                 qPrintable(limitRatio), qPrintable(outcome), aim);
}

// Measures the generic path, in which the answer becomes one Json value. Logging is part of the
// measure, and the response stays alive through it, so both weigh on the peak.
void jsonAnswer(LocalTestServer& server, const char* what, qint64 size, bool chunked, const char* aim,
                bool longTexts = false)
{
    const ListBody body(size, R"({"status":"ok","data":{"dorvel_eleve":[)", "]}}",
                        [longTexts](qint64 i) { return studentRow(i, longTexts); });
    server.answer(QStringLiteral("POST"), kPrefix + QStringLiteral("/sync/tables"),
                  streamed(body.size(), "application/json; charset=utf-8", chunked,
                           [body](qint64 offset) { return body.piece(offset); }));
    const qint64 idle = ProcessMemory::idleResident();
    QString outcome;
    {
        QuietLog quiet;
        const JsonResponse response = await(ApiClient::instance().post(QStringLiteral("/sync/tables"), Json::object()));
        SyncLogger::logResponse(QStringLiteral("POST"), QStringLiteral("/sync/tables"), response);
        // A refused or failed request has no data; its status and error text then take the place
        // of the row count.
        outcome = response.data ? QStringLiteral("HTTP %1, %2 rows").arg(response.statusCode).arg(response.data->at("data").at("dorvel_eleve").size())
                                : QStringLiteral("HTTP %1, %2").arg(response.statusCode).arg(response.error.value_or(QString()));
    }
    report(what, body.size(), idle, outcome, aim);
}

// A store whose local user administers "ecole-A": a cycle then asks for the school's users and
// assignments, its tables, its fee costs and its messages.
void seedAdministrator(BenchEnvironment& env)
{
    const auto connection = env.store();
    const auto insert = [&](const QString& table, const SqlRow& row) {
        // One helper serves the five tables, so rows without credentials pass through
        // protectCredentials as well.
        await(connection->insert(table, AppDatabase::protectCredentials(table, row)));
    };
    insert(QStringLiteral("dorvel_utilisateur"), {{"uuid", QStringLiteral("u-local")}, {"id", 1}, {"sync", 1},
                                                  {"nom", QStringLiteral("Moi")}, {"telephone", QStringLiteral("+243000")},
                                                  {"code_validation", QStringLiteral("123456")}, {"type_utilisateur", 1}});
    insert(QStringLiteral("dorvel_droit"), {{"uuid", QStringLiteral("d-admin")}, {"id", 1}, {"sync", 1},
                                            {"nom", QStringLiteral("Administrateur")}});
    // The assignment ties the user, the school and the right together by uuid, so these texts must
    // match the other rows seeded here.
    insert(QStringLiteral("dorvel_affectation"), {{"uuid", QStringLiteral("a-local")}, {"id", 1}, {"sync", 1},
                                                  {"utilisateur_uuid", QStringLiteral("u-local")},
                                                  {"ecole_uuid", QStringLiteral("ecole-A")}, {"droit_uuid", QStringLiteral("d-admin")},
                                                  {"date_affectation", QStringLiteral("2024-01-01")}});
    insert(QStringLiteral("dorvel_ecole"), {{"uuid", QStringLiteral("ecole-A")}, {"id", 1}, {"sync", 1},
                                            {"nom", QStringLiteral("EP Bench")}});
    // feeCostRow names this fee, so the generated costs refer to a row that exists.
    insert(QStringLiteral("dorvel_frais"), {{"uuid", QStringLiteral("frais-1")}, {"id", 1}, {"sync", 1},
                                            {"ecole_uuid", QStringLiteral("ecole-A")}, {"nom", QStringLiteral("Minerval")}});
}

// Every answer of the cycle is small but one.
void answerCycleSmall(LocalTestServer& server)
{
    const auto ok = [&](const char* method, const char* path, const QByteArray& data) {
        server.answerJson(QLatin1String(method), kPrefix + QLatin1String(path), 200,
                          R"({"status":"ok","data":)" + data + '}');
    };
    // Apart from this verification with its token, the answers are empty, so the rows a cycle
    // brings in come from the one answer replaced afterwards.
    ok("POST", "/utilisateur/verify", R"({"verified":true,"token":"jeton"})");
    ok("GET", "/affectation/ecole/sync", R"({"utilisateurs":[],"affectations":[]})");
    ok("POST", "/sync/tables", "{}");
    ok("POST", "/cout-frais/sync", "[]");
    ok("POST", "/message/sync", "[]");
}

// A whole cycle with one large answer, from its bytes to its rows committed in the store.
void cycleAnswer(LocalTestServer& server, const std::shared_ptr<SqlConnection>& connection, const char* what,
                 const char* method, const char* path, const ListBody& body, const QString& table)
{
    // The small answers come first, because they cover the same paths: installed later, they would
    // replace the large one. They also clear the large answer left by the previous case.
    answerCycleSmall(server);
    server.answer(QLatin1String(method), kPrefix + QLatin1String(path),
                  streamed(body.size(), "application/json; charset=utf-8", false,
                           [body](qint64 offset) { return body.piece(offset); }));
    // Some tables already hold seeded rows, so the outcome reports the growth and not the total.
    const qint64 before = await(connection->query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table))
                              .first().integer(QStringLiteral("n")).value_or(0);
    // Taken after the count query and right before the cycle, so the level includes what the
    // earlier steps left in memory.
    const qint64 idle = ProcessMemory::idleResident();
    QString outcome;
    {
        QuietLog quiet;
        // A failure becomes the outcome's text, so this case still prints its line and the
        // following ones run.
        try {
            const bool ran = await(SyncService::instance().triggerAffectationSyncNow());
            const qint64 after = await(connection->query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table))
                                     .first().integer(QStringLiteral("n")).value_or(0);
            outcome = ran ? QStringLiteral("%1 row(s) of %2 stored").arg(after - before).arg(body.rows())
                          : QStringLiteral("the cycle did not run");
        } catch (...) {
            outcome = errorText(std::current_exception());
        }
    }
    report(what, body.size(), idle, outcome, "at most 3x its size");
}

// Each head opens the document down to its list and each tail closes it, in the shape
// answerCycleSmall uses for the same path. Rows come just before the tail, so where an answer has
// two lists the empty one is written first. Rows stored by one case remain for the next, and each
// case measures its idle level again.
void cycleAnswers(LocalTestServer& server, BenchEnvironment& env, qint64 size)
{
    const auto connection = env.store();
    std::fprintf(stderr, "The cycle's answers, read into rows as they are decoded (whole cycle, log included):\n");
    cycleAnswer(server, connection, "/sync/tables, student rows", "POST", "/sync/tables",
                ListBody(size, R"({"status":"ok","data":{"dorvel_eleve":[)", "]}}", [](qint64 i) { return studentRow(i); }),
                QStringLiteral("dorvel_eleve"));
    cycleAnswer(server, connection, "/message/sync, messages", "POST", "/message/sync",
                ListBody(size, R"({"status":"ok","data":[)", "]}", messageRow), QStringLiteral("dorvel_message"));
    cycleAnswer(server, connection, "/cout-frais/sync, fee costs (short values)", "POST", "/cout-frais/sync",
                ListBody(size, R"({"status":"ok","data":[)", "]}", feeCostRow), QStringLiteral("dorvel_cout_frais"));
    cycleAnswer(server, connection, "/affectation/ecole/sync, assignments", "GET", "/affectation/ecole/sync",
                ListBody(size, R"({"status":"ok","data":{"utilisateurs":[],"affectations":[)", "]}}", assignmentRow),
                QStringLiteral("dorvel_affectation"));
    // The users' table protects its credentials as its rows are packed.
    cycleAnswer(server, connection, "/affectation/ecole/sync, users", "GET", "/affectation/ecole/sync",
                ListBody(size, R"({"status":"ok","data":{"affectations":[],"utilisateurs":[)", "]}}", userRow),
                QStringLiteral("dorvel_utilisateur"));
}

// The statistics service's download, from the answer to the rows written in the store.
void sheetsDownload(LocalTestServer& server, qint64 size)
{
    const QString api = QStringLiteral("/demo/api");
    // Each photo is 1 MiB of text and each row a little more, so the default 128 MiB holds 127
    // sheets.
    const SheetsBody body(size, kMiB);
    server.answer(QStringLiteral("POST"), api + QStringLiteral("/info-ecole/sync"),
                  streamed(body.size(), "application/json; charset=utf-8", false,
                           [body](qint64 offset) { return body.piece(offset); }));
    // The other two downloads answer with empty lists, which leaves the sheets as the one heavy
    // answer.
    for (const char* rows : {"/statistiques-ecole/sync", "/statistiques-ecole-personnel/sync"})
        server.answerJson(QStringLiteral("POST"), api + QLatin1String(rows), 200, R"({"status":"ok","data":[]})");
    const qint64 idle = ProcessMemory::idleResident();
    QString outcome;
    try {
        const StatistiquesEcoleTelechargementResult result =
            await(StatistiquesEcoleService::instance().telecharger(QString(), QString(), QString()));
        outcome = QStringLiteral("%1 sheet(s) applied of %2").arg(result.appliques).arg(result.recus);
    } catch (...) {
        outcome = errorText(std::current_exception());
    }
    report("statistics sheets download, photos as base64", body.size(), idle, outcome, "at most 3x its size");
    std::fprintf(stderr, "  (the largest statistics answer: the pupil and staff rows come one sheet per request)\n");
}

void medium(LocalTestServer& server, const QString& folder, qint64 size)
{
    server.answer(QStringLiteral("GET"), kPrefix + QStringLiteral("/media-lecon/m1/binary"),
                  streamed(size, "application/octet-stream", false, filler));
    const qint64 idle = ProcessMemory::idleResident();
    // QSaveFile writes to a temporary file, which takes the final name at commit.
    QSaveFile file(folder + QStringLiteral("/medium.bin"));
    file.open(QIODevice::WriteOnly);
    const DownloadResponse response = await(ApiClient::instance().download(QStringLiteral("/media-lecon/m1/binary"), file));
    file.commit();
    // The size on disk is read by name, so this must follow the commit; it shows whether the whole
    // body arrived.
    report("lesson medium written to its file", size, idle,
           QStringLiteral("HTTP %1, %2 bytes on disk").arg(response.statusCode).arg(QFile(folder + QStringLiteral("/medium.bin")).size()),
           "a few MiB, whatever its size");
    QFile::remove(folder + QStringLiteral("/medium.bin"));
}

// getBytes hands back the body as one array, so a peak of about its own size is expected here,
// unlike the download to a file.
void photo(LocalTestServer& server, qint64 size)
{
    server.answer(QStringLiteral("GET"), kPrefix + QStringLiteral("/eleve/e1/photo"),
                  streamed(size, "application/octet-stream", false, filler));
    const qint64 idle = ProcessMemory::idleResident();
    const BytesResponse response = await(ApiClient::instance().getBytes(QStringLiteral("/eleve/e1/photo")));
    // An answer without data counts as 0 bytes, and the status tells why.
    report("photo (kept in memory for the store)", size, idle,
           QStringLiteral("HTTP %1, %2 bytes").arg(response.statusCode).arg(response.data ? response.data->size() : 0),
           "about 1x, under the answer limit");
}

} // namespace

// Arguments: the size in MiB of the JSON answer under the limit (default 128) and of the answer
// above it (default 300).
int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    // atoll turns an argument that is not a number into 0, and the list bodies then shrink to a
    // single row.
    const qint64 under = (argc > 1 ? std::atoll(argv[1]) : 128) * kMiB;
    const qint64 above = (argc > 2 ? std::atoll(argv[2]) : 300) * kMiB;
    AppMode::instance().resetForTests();
    LocalTestServer server;
    server.setRecording(false);
    // Set before main first uses the client, so that its requests go to the local server.
    qputenv("DORVEL_SERVER_URL", server.baseUrl().toUtf8());
    // A large body can take long to produce and decode; a shorter limit could end a case as a
    // timeout instead of a measure.
    ApiClient::instance().setTimeout(std::chrono::minutes(5));

    std::fprintf(stderr, "answer limit: %lld MiB; idle process: %.1f MiB resident\n",
                 static_cast<long long>(ApiClient::instance().maxAnswerBytes() / kMiB), double(ProcessMemory::idleResident()) / kMiB);
    seedAdministrator(env);
    cycleAnswers(server, env, under);
    sheetsDownload(server, under);
    std::fprintf(stderr, "The generic post, for information (a generic Json value costs about 4x its text by nature: "
                         "each member a 48-byte pair, each text a string of its own):\n");
    jsonAnswer(server, "JSON answer under the limit (client + log)", under, false, "none, for information");
    jsonAnswer(server, "JSON answer under the limit, chunked", under, true, "none, for information");
    jsonAnswer(server, "JSON answer under the limit, long texts", under, false, "none, for information", true);
    // The same oversized body is sent in two ways. With its length announced, the client can
    // refuse it before reading, so the aim is near zero; chunked, it has to count what arrives, so
    // the aim is the limit itself.
    jsonAnswer(server, "JSON answer above the limit, length announced", above, false, "refused at once, ~0");
    jsonAnswer(server, "JSON answer above the limit, chunked", above, true, "refused at the limit, <= limit");
    // The larger size is used on purpose: a download that goes to a file should not grow with it.
    medium(server, QDir::currentPath(), above);
    photo(server, 64 * kMiB);
    return 0;
}
