#pragma once

#include "services/json.h"

#include <QStringList>

#include <string>
#include <vector>

// The column names of a row read from an answer's members. The rows of an answer mostly share
// their members: the names of the previous row are reused while its keys repeat, which also
// lets a batch see one group.
class RowColumns {
public:
    struct Member {
        const std::string* key;
        const Json* value;
    };

    const QStringList& of(const std::vector<Member>& members);

private:
    std::vector<std::string> m_previousKeys;
    QStringList m_columns;
};
