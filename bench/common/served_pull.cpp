#include "common/served_pull.h"

#include "common/stopwatch.h"
#include "received/sync_cursors.h"
#include "services/api_client.h"
#include "services/pulled_lists_reader.h"
#include "services/sync_batch.h"
#include "sqlite/sql_connection.h"
#include "support/test_environment.h"

#include <algorithm>
#include <stdexcept>

ServedPull::ServedPull(const Json& answer)
{
    qputenv("DORVEL_SERVER_URL", m_server.baseUrl().toUtf8());
    // Sent piece by piece from the one copy made here, before any idle mark, without a copy per
    // piece: the server's copies would count in the client's time and peak memory. Like a body with a charset, the
    // test server leaves it uncompressed: a remote server's compression is not the client's cost.
    const QByteArray body = QByteArray::fromStdString(answer.dump());
    m_server.answer(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/sync/tables"),
                    {.status = 200,
                     .contentType = QByteArrayLiteral("application/json; charset=utf-8"),
                     .streamedLength = body.size(),
                     .piece = [body](qint64 at) {
                         return QByteArray::fromRawData(body.constData() + at, std::min<qint64>(256 * 1024, body.size() - at));
                     }});
}

void ServedPull::warmUp()
{
    m_server.answerJson(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/ping"), 200, QByteArrayLiteral("{}"));
    await(ApiClient::instance().get(QStringLiteral("/ping")));
}

ServedPull::Times ServedPull::pull(const std::shared_ptr<SqlConnection>& connection, const QString& table)
{
    Times times;
    const Stopwatch timer;
    PulledListsReader lists({table});
    const JsonResponse response = await(
        ApiClient::instance().postReadingLists(QStringLiteral("/sync/tables"), Json{{"ecole_uuid", "bench"}}, lists.reader()));
    if (!response.data || !lists.took(table))
        throw std::runtime_error("no answer: " + response.error.value_or(QString()).toStdString() + " status " + std::to_string(response.statusCode));
    times.fetched = timer.elapsedMs();
    SyncBatch batch;
    lists.moveTo(batch, table);
    // As the pull does: the scope's stamp lands with the rows, and unsent local rows are kept.
    batch.execute(SyncCursors::advanceStatement(),
                  {SyncCursors::tablesScope(QStringLiteral("bench"), QStringLiteral("enseignant"), std::nullopt, table),
                   lists.highestStamp(table)});
    times.gathered = timer.elapsedMs();
    await(batch.commit(connection, SyncBatch::LocalChanges::keepUnsent));
    times.committed = timer.elapsedMs();
    return times;
}
