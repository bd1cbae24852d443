#pragma once

#include "dev_store.h"
#include "support/local_test_server.h"

#include <nlohmann/json.hpp>

#include <QMutex>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>

// The REST server's behaviour: keeps the rows it receives (in memory, and in its store when it
// has one, so that a restart finds them), stamps them, and answers identification, code
// validation, reference and geographic lists, table pulls and pushes.
class DevServer {
public:
    using Json = nlohmann::ordered_json;

    // Without a store everything is forgotten when the server stops.
    explicit DevServer(QString validationCode, DevStore* store = nullptr);

    // Every request of the server goes through this object.
    void install(LocalTestServer& server);

    LocalTestServer::Answer respond(const LocalTestServer::Request& request);

private:
    using Rows = std::map<std::string, Json>; // uuid -> row

    LocalTestServer::Answer route(const QString& method, const QString& path, const LocalTestServer::Request& request);

    Json storeRow(const std::string& table, Json row);
    Json storeRows(const std::string& table, const Json& rows, bool bulk);
    Json rowsAfter(const std::string& table, qint64 stamp, const std::function<bool(const Json&)>& keep) const;

    LocalTestServer::Answer pushOne(const std::string& table, const std::string& payloadKey, const Json& body);
    LocalTestServer::Answer verify(const Json& body);
    LocalTestServer::Answer photo(const QString& owner, const LocalTestServer::Request& request);
    LocalTestServer::Answer affectationsOfSchool(const LocalTestServer::Request& request) const;
    LocalTestServer::Answer pendingAffectation(const LocalTestServer::Request& request) const;
    LocalTestServer::Answer syncTables(const LocalTestServer::Request& request, const Json& body) const;
    LocalTestServer::Answer coutFrais(const Json& body) const;
    LocalTestServer::Answer messages(const LocalTestServer::Request& request, const Json& body) const;
    LocalTestServer::Answer bulk(const QString& resource, const Json& body);
    LocalTestServer::Answer searchEcoles(const LocalTestServer::Request& request) const;
    LocalTestServer::Answer searchEleves(const LocalTestServer::Request& request) const;
    // School statistics sheets: a draft, its photos, its commit; the rows of one sheet in bulk.
    LocalTestServer::Answer brouillon(const LocalTestServer::Request& request, const Json& body);
    LocalTestServer::Answer photosBrouillon(const std::string& draft, const LocalTestServer::Request& request);
    LocalTestServer::Answer commitBrouillon(const LocalTestServer::Request& request, const std::string& draft);
    LocalTestServer::Answer statistiquesBulk(const LocalTestServer::Request& request, const std::string& table,
                                             const Json& body);
    LocalTestServer::Answer fichesSync(const Json& body) const;
    LocalTestServer::Answer statistiquesSync(const std::string& table, const Json& body) const;

    // Who asks: the user whose token the request bears (tokens are kept as their hash).
    std::optional<std::string> requester(const LocalTestServer::Request& request) const;
    // What a user may see of a school: everything for a member of its staff, only the
    // children of the assignments for a parent or tutor; nothing without an approved assignment.
    struct Scope {
        bool member = false;
        bool staff = false;
        std::set<std::string> children;
    };
    Scope scopeOf(const std::string& user, const std::string& school) const;
    std::set<std::string> studentsOf(const std::string& school) const;
    std::set<std::string> uuidsWhere(const std::string& table, const char* column, const std::set<std::string>& values) const;
    Json scopedRows(const std::string& table, qint64 stamp, const std::string& school,
                    const std::optional<std::string>& child) const;
    // The owner of a statistics sheet on the server, when the server holds it.
    std::optional<std::string> ownerOfSheet(const std::string& sheet) const;
    std::optional<LocalTestServer::Answer> refusedForSheet(const std::optional<std::string>& user,
                                                          const std::string& sheet) const;

    static Json referenceData();
    static Json buildReferenceData();
    static Json etdData();
    // A few schools with pupils, so that joining a school works on a fresh server.
    static Json sampleEcoles();
    static Json sampleEleves();

    QString m_code;
    mutable QMutex m_mutex;
    std::map<std::string, Rows> m_tables;
    std::map<std::string, Json> m_brouillons; // draft id -> sheet row
    qint64 m_lastDraft = 0;
    qint64 m_lastStamp = 0;
    DevStore* m_store = nullptr;
};
