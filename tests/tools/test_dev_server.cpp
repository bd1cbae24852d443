#include "dev_server/dev_server.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Json = DevServer::Json;

LocalTestServer::Request request(const QString& method, const QString& path, const Json& body = Json(),
                                 const QString& query = QString())
{
    LocalTestServer::Request r;
    r.method = method;
    r.path = path;
    r.query = query;
    if (!body.is_null())
        r.body = QByteArray::fromStdString(body.dump());
    return r;
}

Json answerOf(const LocalTestServer::Answer& answer)
{
    return Json::parse(answer.body.toStdString());
}

} // namespace

// The development server keeps what it was sent in its file: a restart finds the rows again and
// goes on stamping after the last stamp it gave.
class TestDevServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restartFindsPushedRowsAndKeepsStamping()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("var/dev_server/dev_server.db"));
        qint64 firstStamp = 0;
        {
            DevStore store(file);
            DevServer server(QStringLiteral("DORVEL1"), &store);
            const Json ecole{{"uuid", "e-1"}, {"id", 1}, {"sync", 0}, {"nom", "Lycée Wima"}, {"sigle", "LW"}};
            const Json answer = answerOf(server.respond(request("POST", "/demo/dorvel/ecole", ecole)));
            firstStamp = answer["data"]["new_sync"].get<qint64>();
            const Json users{{"utilisateurs", Json::array({Json{{"uuid", "u-1"}, {"id", 1}, {"nom", "Awa"},
                                                                 {"code_validation", "secret"}}})}};
            server.respond(request("POST", "/demo/dorvel/utilisateur", users));
            server.respond(request("POST", "/demo/api/classe/bulk", Json::array({Json{{"uuid", "c-1"}, {"id", 1}}})));
            // A deletion the server takes is forgotten for good.
            server.respond(request("POST", "/demo/api/classe/bulk", Json::array({Json{{"uuid", "c-1"}, {"id", -1}, {"sync", -3}}})));
        }
        DevStore store(file);
        DevServer server(QStringLiteral("DORVEL1"), &store);
        const Json found = answerOf(server.respond(request("GET", "/demo/dorvel/ecole/search", Json(), "query=wima")));
        QCOMPARE(found["data"].size(), size_t(1));
        QCOMPARE(found["data"][0]["uuid"].get<std::string>(), std::string("e-1"));
        const Json pulled = answerOf(server.respond(request(
            "POST", "/demo/dorvel/sync/tables",
            Json{{"ecole_uuid", "e-1"}, {"tables", Json::array({Json{{"table", "dorvel_classe"}, {"sync", 0}}})}})));
        QVERIFY(pulled["data"]["dorvel_classe"].empty());
        // The validation code is not kept on file.
        for (const QString& part : {file, file + QStringLiteral("-wal")}) {
            QFile stored(part);
            if (stored.open(QIODevice::ReadOnly))
                QVERIFY(!stored.readAll().contains("secret"));
        }
        const Json next = answerOf(server.respond(request("POST", "/demo/dorvel/ecole", Json{{"uuid", "e-2"}, {"nom", "Autre"}})));
        QCOMPARE(next["data"]["new_sync"].get<qint64>(), firstStamp + 3);
    }

    void unreadableFileIsRefused()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("pas_sqlite.db")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, DevStore(file.fileName()));
    }
};

QTEST_MAIN(TestDevServer)
#include "test_dev_server.moc"
