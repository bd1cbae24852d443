#pragma once

#include "dev_pupil_index.h"
#include "dev_read_scope.h"
#include "dev_removals.h"
#include "dev_row_schools.h"
#include "dev_rows.h"
#include "dev_store.h"
#include "dev_write_batch.h"
#include "dev_write_rules.h"
#include "local_test_server.h"

#include <nlohmann/json.hpp>

#include <QMutex>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>

// The REST server's behaviour: keeps the rows it receives (in memory, and in its store when it
// has one, so that a restart finds them), stamps them, and answers identification, code
// validation, reference and geographic lists, table pulls and pushes. Its routing, storing and
// reading of callers stand in dev_server.cpp, each family of routes in a file of its own
// (dev_server_accounts, _photos, _pulls, _bulk, _search, _statistics, _reference_data).
class DevServer {
public:
    using Json = nlohmann::ordered_json;

    // Without a store everything is forgotten when the server stops.
    explicit DevServer(QString validationCode, DevStore* store = nullptr);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Every request of the server goes through this object.
    void install(LocalTestServer& server);

    LocalTestServer::Answer respond(const LocalTestServer::Request& request);
    // Why a request is refused from its line and headers alone (its length, its token, its
    // caller's roles), before its body is read.
    std::optional<LocalTestServer::Answer> refusedBeforeBody(const LocalTestServer::Request& request) const;

    // Waits for the request being answered and keeps every later one waiting for good, so that
    // the store can be closed on the way out with nothing writing to it.
    void holdForExit();

private:
    using Rows = DevRows::Rows;

    void readStoredRows();

    LocalTestServer::Answer route(const QString& method, const QString& path, const LocalTestServer::Request& request);

    // A row as kept, with what its answer tells the device.
    struct KeptRow {
        std::string uuid;
        Json id;
        qint64 stamp;
    };
    KeptRow keep(const std::string& table, Json row);
    Json storeRow(const std::string& table, Json row);
    // The answer once the request's writes are on file, or why they could not be (nothing then
    // stays of them). Called before the lock is let go.
    LocalTestServer::Answer committed(LocalTestServer::Answer answer);
    // The rows of a bulk kept, the text of the answer's list appended to answer.
    void storeRows(const std::string& table, Json rows, QByteArray& answer);
    Json rowsAfter(const std::string& table, qint64 stamp, const std::function<bool(const Json&)>& keep) const;
    // keepHeld for the rows held, keepRemoved for the last versions of those removed.
    Json rowsAfter(const std::string& table, qint64 stamp, const std::function<bool(const Json&)>& keepHeld,
                   const std::function<bool(const Json&)>& keepRemoved) const;

    LocalTestServer::Answer pushOne(const LocalTestServer::Request& request, const std::string& table,
                                    const std::string& payloadKey, const Json& body);
    // Why one row of a bucket push may not be stored, or the row as it may be.
    std::variant<Json, LocalTestServer::Answer> admitted(const std::optional<std::string>& user,
                                                         const std::optional<DevWriteRules>& rules, const std::string& table,
                                                         const Json& row) const;
    void rememberAuthor(const std::string& table, const std::string& uuid, const std::string& user);
    bool everVerified(const std::string& user) const;
    std::optional<std::string> telephoneOf(const std::string& user) const;
    // Whether a row of the server (an assignment, a sheet) names this user.
    bool namesUser(const std::string& user) const;
    LocalTestServer::Answer verify(const Json& body);
    LocalTestServer::Answer photo(const QString& owner, const std::string& ownerUuid, const LocalTestServer::Request& request);
    std::optional<LocalTestServer::Answer> refusedPhoto(const QString& owner, const std::string& ownerUuid,
                                                        const std::optional<std::string>& user) const;
    // The photos of the pupils a user sees in a school, and the bytes of one pupil's photo.
    LocalTestServer::Answer pupilPhotos(const LocalTestServer::Request& request, const std::string& school) const;
    LocalTestServer::Answer pupilPhotoBytes(const LocalTestServer::Request& request, const std::string& pupil) const;
    LocalTestServer::Answer affectationsOfSchool(const LocalTestServer::Request& request) const;
    LocalTestServer::Answer pendingAffectation(const LocalTestServer::Request& request) const;
    LocalTestServer::Answer syncTables(const LocalTestServer::Request& request, const Json& body) const;
    LocalTestServer::Answer coutFrais(const LocalTestServer::Request& request, const Json& body) const;
    LocalTestServer::Answer messages(const LocalTestServer::Request& request, const Json& body) const;
    LocalTestServer::Answer bulk(const LocalTestServer::Request& request, const QString& resource, Json body);
    // The record of a removed enrolment, with the pupil's version its school then read.
    void keepRemovedEnrolment(Json removed);
    // Pupils enrolled in a school they left or from another school: their rows and photos stamped
    // anew.
    void stampAnew(const std::set<std::string>& pupils);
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
    DevWriteRules rulesFor(const std::string& user) const;
    // What a user may see of a school: the tables of its roles, the children of its family
    // grants; nothing without an approved assignment.
    using Scope = DevReadScope;
    Scope scopeOf(const std::string& user, const std::string& school) const;
    // Every school where the user holds an approved assignment, with what it reads there.
    std::map<std::string, Scope> scopesOf(const std::string& user) const;
    // The scope of a school read once for a whole answer.
    const Scope& scopeIn(std::map<std::string, Scope>& known, const std::string& user, const std::string& school) const;
    std::set<std::string> studentsOf(const std::string& school) const;
    Json pupilsAfter(qint64 stamp, const std::string& school, const std::optional<std::string>& child) const;
    // The school's pupils a user sees as the table pulls do; nothing without an approved assignment.
    std::optional<std::set<std::string>> visiblePupils(const std::string& user, const std::string& school) const;
    std::set<std::string> uuidsWhere(const std::string& table, const char* column, const std::set<std::string>& values) const;
    Json scopedRows(const DevRowSchools& schools, const std::string& table, qint64 stamp, const std::string& school,
                    const std::optional<std::string>& child) const;
    Json ownAssignments(qint64 stamp, const std::string& school, const std::string& user) const;
    // Which child's rows a pull asks for, when it asks for one the user may see.
    static std::optional<std::string> chosenChild(const Scope& scope, const Json& body);
    // The owner of a statistics sheet on the server, when the server holds it.
    std::optional<std::string> ownerOfSheet(const std::string& sheet) const;
    std::optional<LocalTestServer::Answer> refusedForSheet(const std::optional<std::string>& user,
                                                          const std::string& sheet) const;
    static std::optional<LocalTestServer::Answer> refusedOwnerOfSheet(const std::string& user, const Json& sheet);

    static Json referenceData();
    static Json buildReferenceData();
    static Json etdData();
    // A few schools with pupils, so that joining a school works on a fresh server.
    static Json sampleEcoles();
    static const std::set<std::string>& sampleEcoleUuids();
    static Json sampleEleves();

    QString m_code;
    DevRows::Tables m_tables;
    qint64 m_lastStamp = 0;
    DevStore* m_store = nullptr;
    // Built at the load, kept by every write after it.
    DevPupilIndex m_pupils;
    DevWriteBatch m_writes;
    DevRemovals m_removals{m_tables, m_writes};
    mutable DevWriteLock m_mutex{m_writes};
    // Reads the stored rows, holding the lock, once the server is made.
    std::thread m_loading;
};
