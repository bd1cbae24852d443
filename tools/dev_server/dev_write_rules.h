#pragma once

#include "dev_row_schools.h"
#include "dev_rows.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

// Who may change what on the server, read from the rows it holds: a school's tables by the roles
// of the caller's approved assignments there, assignments by their owner and the school's
// administrators, schools by their creator and administrators.
class DevWriteRules {
public:
    using Json = DevRows::Json;

    // The rows the server keeps of who first sent a school, a message, or a row its writer does
    // not pull.
    static const std::string kAuthors;
    static std::string authorKey(const std::string& table, const std::string& uuid);
    // The revocations the server once gave, by user and school: kept apart from the assignment
    // they were on, so that neither its deletion nor a later send of it takes them away.
    static const std::string kRevocations;
    static std::string revocationKey(const std::string& user, const std::string& school);
    // The revocation record a stored assignment makes, when the grant held was approved and is
    // revoked, or removed (a negative id) by another than its owner: one of the school's
    // administrators. Refusing a request never approved revokes nothing.
    static std::optional<Json> revocationOf(const Json& assignment, const std::string& sender, bool wasApproved);
    // Whether the assignment held is a grant: approved once, not removed (revoked or not).
    static bool isGrant(const Json* assignment);

    // Held schools are the ones the server answers beside its rows (the sample ones): none of
    // them is anyone's to claim.
    DevWriteRules(const DevRows::Tables& tables, const DevPupilIndex& pupils, const Json& droits, std::string user,
                  const std::set<std::string>& heldSchools);

    // Whether a role of the caller writes rows of the table in some school.
    bool writesSomewhere(const std::string& table) const;

    // What a bulk row makes, judged once on the rows the server held before the send and, for a
    // uuid new to the server, on its first version in the send: that version fixes its school.
    struct Admission {
        // Why the row may not be stored; nothing when it may.
        std::optional<std::string> refusal;
        // A new row whose writer is kept with it: a row its writer does not pull is changed
        // later only by that writer.
        bool keepsAuthor = false;
        // The removed-enrolment record of an enrolment row that removes one the server holds.
        std::optional<Json> removedEnrolment;
        // A family's message: stored without conduct points.
        bool byFamily = false;
        // A row whose uuid the server did not know before the send.
        bool isNew = false;
        // The schools a new message is written in, kept with it.
        std::optional<std::set<std::string>> messageSchools;
        // The pupil an enrolment brings to a school whose installations may have pulled past its
        // row (they applied its removal, or it was another school's): they pull it only once it
        // is stamped anew.
        std::optional<std::string> joiningPupil;
    };
    // earlierInSend: the first version of a new uuid taken earlier in the same send, if any.
    Admission admission(const std::string& table, const Json& row, const Json* earlierInSend = nullptr) const;
    // The admitted bulk row as it is stored: a family's message carries no conduct points.
    static Json storedForm(const Admission& admission, Json row);
    // A bulk row taken, that the rows after it in the same send are judged with: a new
    // enrolment's uuid is then the enrolment table's, and the uuid it names the pupil table's.
    void noteTaken(const std::string& table, const Json& row, const Admission& admission);
    // Answers nothing when the school may be stored, otherwise why it may not.
    std::optional<std::string> refusalOfSchool(const Json& row) const;
    // The assignment as it may be stored: pending unless the caller may approve it.
    std::variant<Json, std::string> admittedAssignment(const Json& row) const;
    // Whether the caller may change what concerns this pupil (its photo).
    bool mayWritePupil(const std::string& pupil) const;

private:
    const std::set<std::string>& rolesIn(const std::string& school) const;
    bool isAdministrator(const std::string& school) const;
    bool isCreator(const std::string& school) const;
    bool isKnownSchool(const std::string& school) const;
    using Write = RoleTables::Write;
    Write writeIn(const std::string& table, const std::string& school) const;
    bool mayWriteSomewhere(const std::string& table) const;
    // How the caller may write the row, from the schools it leads to.
    Write writeOfRow(const std::string& table, const Json& row) const;
    bool isAuthor(const std::string& table, const std::string& uuid) const;
    bool mayChange(const std::string& table, const Json& stored, bool removing) const;
    bool namesPupilOfItsSchool(const std::string& table, const Json& row, const Json* stored) const;
    // write: how the caller may write the row (none for a removal, which names only its row).
    bool staffMayWrite(const std::string& table, const Json& row, const Json* stored, Write write) const;
    // A parent's or tutor's write of a message, as the roles' table gives it, about its own child.
    bool familyMayWriteMessage(const Json& sent, const Json* stored) const;
    // What a family role writes of the table about the child, in those of the schools where its
    // grant names the child.
    Write familyWriteOf(const std::string& table, const std::string& child, const std::set<std::string>& schools) const;
    // The family's write of the message as sent or stored: none unless its level is a pupil alone.
    Write familyWriteOfMessage(const Json& message) const;
    // Whether the row sent would lead elsewhere than the version the server keeps of it.
    bool movesSchool(const std::string& table, const Json& sent, const Json& kept) const;
    // Whether a table other than this one holds the uuid: one of the server's rows, a pupil an
    // enrolment names, or a school the server answers beside its rows.
    bool belongsToAnotherTable(const std::string& table, const std::string& uuid) const;
    // Of the schools a new message's level leads to, those where the caller may write it: where
    // its staff roles write messages, and for a family, those of its live grants for the child.
    std::set<std::string> schoolsWritingMessage(const Json& message) const;

    const DevRows::Tables& m_tables;
    DevRowSchools m_schools;
    std::string m_user;
    const std::set<std::string>& m_heldSchools;
    // Read once a request: the caller's approved roles by school (those the application pulls
    // tables for), its children with the schools of their grants, where they are enrolled.
    std::map<std::string, std::set<std::string>> m_roles;
    std::map<std::string, std::set<std::string>> m_children;
    // The schools where an assignment of the caller has been revoked, deleted or sent again since
    // or not.
    std::set<std::string> m_revokedIn;
    // The uuids and pupils of the new enrolments a send took so far.
    std::unordered_set<std::string> m_enrolmentsOfSend;
    std::unordered_set<std::string> m_pupilsOfSend;
};
