#pragma once

#include <QString>

#include <optional>

// A section or a class as the wizard shows it.
struct NouvelleEcoleDbItem {
    QString uuid;
    QString nom;
    std::optional<QString> sectionUuid;  // a class's section; none for a section
};
