#pragma once

#include "dev_rows.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>

// The pupils the enrolments name, with their schools: those of the held enrolments, and those of
// the enrolments removed (their records, and their removals). Kept by the server from its load on
// and told of every change of those rows, so that a request reads it whatever the store holds.
class DevPupilIndex {
public:
    using Json = DevRows::Json;
    using Schools = std::set<std::string>;

    DevPupilIndex() = default;
    // Built from every row held.
    explicit DevPupilIndex(const DevRows::Tables& tables);

    // The row of the table under this uuid goes from before to after (nullptr when not held).
    void changed(const std::string& table, const std::string& uuid, const Json* before, const Json* after);

    // Whether a held enrolment names the pupil, whatever its id.
    bool isEnrolled(const std::string& pupil) const;
    // The schools of its held enrolments whose id is not negative.
    Schools schoolsOf(const std::string& pupil) const;
    // Whether a removed enrolment names the pupil, its school recorded or not.
    bool wasEnrolled(const std::string& pupil) const;
    // The recorded schools of its removed enrolments.
    Schools formerSchoolsOf(const std::string& pupil) const;

private:
    // How many rows name the pupil, and how many of them each school.
    struct Named {
        std::size_t rows = 0;
        std::map<std::string, std::size_t> schools;
    };
    using Pupils = std::map<std::string, Named>;

    void count(const std::string& table, const std::string& uuid, const Json& row, int by);
    static void count(Pupils& pupils, const std::string& pupil, const std::string* school, int by);
    static Schools schoolsIn(const Pupils& pupils, const std::string& pupil);

    Pupils m_enrolled;
    Pupils m_removed;
};
