#include "common/bench_environment.h"
#include "common/process_memory.h"
#include "config/app_mode.h"
#include "database/error_text.h"
#include "services/api_client.h"
#include "services/statistiques_ecole_service.h"
#include "services/sync_logger.h"
#include "support/local_test_server.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kPiece = 256 * 1024;
const QString kPrefix = QStringLiteral("/demo/dorvel");

// A pull answer of student rows, every row padded to one length, so any piece of it can be made
// from its offset and the server never holds the whole body. Short values cost the decoded value
// most per byte of text; longTexts adds an observation of a few sentences to each row.
class RowsBody {
public:
    RowsBody(qint64 size, bool longTexts)
        : m_head(R"({"status":"ok","data":{"dorvel_eleve":[)"), m_tail("]}}"), m_longTexts(longTexts),
          m_unit(row(0).size() + 1), m_rows((size - m_head.size() - m_tail.size()) / m_unit)
    {
    }

    qint64 size() const { return m_head.size() + m_rows * m_unit + m_tail.size(); }
    qint64 rows() const { return m_rows; }

    QByteArray piece(qint64 offset) const
    {
        if (offset < m_head.size())
            return m_head.mid(offset);
        const qint64 inRows = offset - m_head.size();
        if (inRows >= m_rows * m_unit)
            return m_tail.mid(inRows - m_rows * m_unit);
        QByteArray bytes;
        for (qint64 i = inRows / m_unit; i < m_rows && bytes.size() < kPiece; ++i)
            bytes += row(i) + (i + 1 < m_rows ? ',' : ' ');
        return bytes.mid(inRows % m_unit);
    }

private:
    QByteArray row(qint64 i) const
    {
        const QByteArray observation = m_longTexts
            ? R"(,"observation":"Élève assidu, participe volontiers en classe ; des progrès nets en mathématiques )"
              R"(depuis le deuxième trimestre, à encourager en lecture et en expression écrite.")"
            : QByteArray();
        const QByteArray n = QByteArray::number(i).rightJustified(8, '0');
        const QByteArray id = QByteArray::number(i + 1).rightJustified(9, ' ');
        return R"({"action":"I","uuid":"eleve-)" + n + R"(","id":)" + id + R"(,"sync":)" + id + R"(,"nom":"Nom)" + n
            + R"(","postnom":"Postnom)" + n + R"(","prenom":"Prenom)" + n + R"(","sexe":"M","date_naissance":"2012-04-05",)"
            + R"("lieux_naissance":"Kinshasa","adresse":"Avenue )" + n + R"(","telephone_1":"+24381)" + n
            + R"(","matricule_epst":"M)" + n + R"(","province_origine_id":)" + QByteArray::number(1 + i % 9)
            + R"(,"date_enregistrement":"2024-09-01T08:00:00.000")" + observation + '}';
    }

    QByteArray m_head;
    QByteArray m_tail;
    bool m_longTexts;
    qint64 m_unit;
    qint64 m_rows;
};

// A statistics sheets download: every sheet carries a photo as base64 text, the largest of the
// answers read whole. Made piece by piece from its offset, like the rows above.
class SheetsBody {
public:
    SheetsBody(qint64 size, qint64 photoBytes)
        : m_head(R"({"status":"ok","data":[)"), m_tail("]}"),
          m_photo(QByteArray(photoBytes * 3 / 4, '\x5a').toBase64()), m_unit(row(0).size() + 1),
          m_rows(std::max<qint64>(1, (size - m_head.size() - m_tail.size()) / m_unit))
    {
    }

    qint64 size() const { return m_head.size() + m_rows * m_unit + m_tail.size(); }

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
    answer.streamedLength = size;
    answer.chunked = chunked;
    answer.piece = std::move(piece);
    return answer;
}

QByteArray filler(qint64)
{
    return QByteArray(kPiece, 'x');
}

// Standard output takes the synchronisation log; it goes nowhere while measuring.
class QuietLog {
public:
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
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

void report(const char* what, qint64 size, qint64 idle, const QString& outcome, const char* aim)
{
    const qint64 above = ProcessMemory::statusField("VmHWM") - idle;
    // An answer above the limit is judged against the limit, not against its own size.
    const qint64 limit = ApiClient::instance().maxAnswerBytes();
    const QString limitRatio = size > limit && limit > 0
        ? QStringLiteral("  (%1x the limit)").arg(double(above) / double(limit), 0, 'f', 2)
        : QString();
    std::fprintf(stderr, "%-46s %8.1f MiB  peak above idle %8.1f MiB  (%5.2fx)%s  %s   aim: %s\n", what,
                 double(size) / kMiB, double(above) / kMiB, size > 0 ? double(above) / double(size) : 0.0,
                 qPrintable(limitRatio), qPrintable(outcome), aim);
}

void jsonAnswer(LocalTestServer& server, const char* what, qint64 size, bool chunked, const char* aim,
                bool longTexts = false)
{
    const RowsBody body(size, longTexts);
    server.answer(QStringLiteral("POST"), kPrefix + QStringLiteral("/sync/tables"),
                  streamed(body.size(), "application/json; charset=utf-8", chunked,
                           [body](qint64 offset) { return body.piece(offset); }));
    const qint64 idle = ProcessMemory::idleResident();
    QString outcome;
    {
        QuietLog quiet;
        const JsonResponse response = await(ApiClient::instance().post(QStringLiteral("/sync/tables"), Json::object()));
        SyncLogger::logResponse(QStringLiteral("POST"), QStringLiteral("/sync/tables"), response);
        outcome = response.data ? QStringLiteral("HTTP %1, %2 rows").arg(response.statusCode).arg(response.data->at("data").at("dorvel_eleve").size())
                                : QStringLiteral("HTTP %1, %2").arg(response.statusCode).arg(response.error.value_or(QString()));
    }
    report(what, body.size(), idle, outcome, aim);
}

// The statistics service's download, from the answer to the rows written in the store.
void sheetsDownload(LocalTestServer& server, qint64 size)
{
    const QString api = QStringLiteral("/demo/api");
    const SheetsBody body(size, kMiB);
    server.answer(QStringLiteral("POST"), api + QStringLiteral("/info-ecole/sync"),
                  streamed(body.size(), "application/json; charset=utf-8", false,
                           [body](qint64 offset) { return body.piece(offset); }));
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
}

void medium(LocalTestServer& server, const QString& folder, qint64 size)
{
    server.answer(QStringLiteral("GET"), kPrefix + QStringLiteral("/media-lecon/m1/binary"),
                  streamed(size, "application/octet-stream", false, filler));
    const qint64 idle = ProcessMemory::idleResident();
    QSaveFile file(folder + QStringLiteral("/medium.bin"));
    file.open(QIODevice::WriteOnly);
    const DownloadResponse response = await(ApiClient::instance().download(QStringLiteral("/media-lecon/m1/binary"), file));
    file.commit();
    report("lesson medium written to its file", size, idle,
           QStringLiteral("HTTP %1, %2 bytes on disk").arg(response.statusCode).arg(QFile(folder + QStringLiteral("/medium.bin")).size()),
           "a few MiB, whatever its size");
    QFile::remove(folder + QStringLiteral("/medium.bin"));
}

void photo(LocalTestServer& server, qint64 size)
{
    server.answer(QStringLiteral("GET"), kPrefix + QStringLiteral("/eleve/e1/photo"),
                  streamed(size, "application/octet-stream", false, filler));
    const qint64 idle = ProcessMemory::idleResident();
    const BytesResponse response = await(ApiClient::instance().getBytes(QStringLiteral("/eleve/e1/photo")));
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
    const qint64 under = (argc > 1 ? std::atoll(argv[1]) : 128) * kMiB;
    const qint64 above = (argc > 2 ? std::atoll(argv[2]) : 300) * kMiB;
    AppMode::instance().resetForTests();
    LocalTestServer server;
    server.setRecording(false);
    qputenv("DORVEL_SERVER_URL", server.baseUrl().toUtf8());
    ApiClient::instance().setTimeout(std::chrono::minutes(5));

    std::fprintf(stderr, "answer limit: %lld MiB; idle process: %.1f MiB resident\n",
                 static_cast<long long>(ApiClient::instance().maxAnswerBytes() / kMiB), double(ProcessMemory::idleResident()) / kMiB);
    jsonAnswer(server, "JSON answer under the limit (client + log)", under, false, "at most 3x its size");
    jsonAnswer(server, "JSON answer under the limit, chunked", under, true, "at most 3x its size");
    jsonAnswer(server, "JSON answer under the limit, long texts", under, false, "at most 3x its size", true);
    jsonAnswer(server, "JSON answer above the limit, length announced", above, false, "refused at once, ~0");
    jsonAnswer(server, "JSON answer above the limit, chunked", above, true, "refused at the limit, <= limit");
    sheetsDownload(server, under);
    medium(server, QDir::currentPath(), above);
    photo(server, 64 * kMiB);
    return 0;
}
