/*
 * Builds fixed JSON rows in memory, without reading the server's stored rows or taking its lock. A
 * row's uuid is computed from a prefix and a number, so one row links to another by computing the
 * same name again, with no lookup; prefix and number must therefore agree wherever a row is built
 * or referred to. The reference data and the set of sample school uuids are built on first use and
 * kept until the program ends, while the sample schools, the sample pupils and the geographic
 * lists are built again at each call.
 */
#include "dev_server.h"

#include "dev_server_answers.h"

#include <QUuid>

// The reference and geographic lists, and the sample schools and pupils a fresh server answers.

using namespace DevServerAnswers;

namespace {

// A version 5 uuid is a hash of the namespace and the name, so the same name gives the same uuid
// in every run. Changing the namespace or a prefix changes the uuids made from it, and rows
// already stored with the old ones would no longer match.
std::string stableUuid(const std::string& name)
{
    static const QUuid space = QUuid::fromString(QStringLiteral("{6f1c9a52-3e0b-4f7e-9d4c-2a8e5b7d1c30}"));
    return QUuid::createUuidV5(space, QString::fromStdString(name)).toString(QUuid::WithoutBraces).toStdString();
}

} // namespace

Json DevServer::sampleEcoles()
{
    auto ecole = [](qint64 id, const char* nom, const char* sigle, const char* adresse, const char* devise) {
        // The number passed in gives the uuid, while id and sync are moved up by 1000: school 1 is
        // hashed as "sample_ecole1" and carries 1001 in both.
        return Json{{"uuid", stableUuid("sample_ecole" + std::to_string(id))},
                    {"id", 1000 + id},
                    {"sync", 1000 + id},
                    {"nom", nom},
                    {"sigle", sigle},
                    {"adresse", adresse},
                    {"devise", devise},
                    {"chemin_photo", nullptr}};
    };
    return Json::array({ecole(1, "Institut Mwanga", "IM", "Avenue Kasa-Vubu 12, Kinshasa", "Savoir et discipline"),
                        ecole(2, "Complexe scolaire La Lumière", "CSL", "Boulevard du 30 Juin 45, Gombe", "Lumière et vérité"),
                        ecole(3, "Lycée Tuendelee", "LT", "Avenue Lumumba 8, Lubumbashi", "Toujours plus haut")});
}

const std::set<std::string>& DevServer::sampleEcoleUuids()
{
    // Filled once, even if several threads ask first together, and never changed after, so the
    // reference returned stays valid. The set follows sampleEcoles: a school added there is held
    // here too.
    static const std::set<std::string> uuids = [] {
        std::set<std::string> held;
        for (const Json& ecole : sampleEcoles())
            held.insert(textOf(ecole, "uuid"));
        return held;
    }();
    return uuids;
}

Json DevServer::sampleEleves()
{
    auto eleve = [](qint64 ecole, qint64 id, const char* nom, const char* postnom, const char* prenom, const char* classe) {
        // The underscore keeps the two numbers apart: without it, pupil 11 of school 1 and pupil 1
        // of school 11 would both end in "111" and share a uuid.
        return Json{{"uuid", stableUuid("sample_eleve" + std::to_string(ecole) + "_" + std::to_string(id))},
                    {"ecole_uuid", stableUuid("sample_ecole" + std::to_string(ecole))},
                    {"nom", nom},
                    {"postnom", postnom},
                    {"prenom", prenom},
                    {"classe", classe}};
    };
    return Json::array({eleve(1, 1, "Kabila", "Mbuyi", "Anne", "6e primaire"),
                        eleve(1, 2, "Kabila", "Tshala", "Paul", "4e primaire"),
                        eleve(1, 3, "Mukendi", "Ilunga", "Grâce", "2e secondaire"),
                        eleve(2, 1, "Lukusa", "Kanku", "David", "1re secondaire"),
                        eleve(2, 2, "Nsimba", "Mavungu", "Esther", "3e primaire"),
                        eleve(3, 1, "Kasongo", "Banza", "Joseph", "5e secondaire")});
}

Json DevServer::referenceData()
{
    // Built once: the scoping of every pull looks roles and classes up in it.
    static const Json data = buildReferenceData();
    // Returned by value: each call copies the whole tree, and a caller may change its copy without
    // touching the one kept.
    return data;
}

Json DevServer::buildReferenceData()
{
    // A row's id, sync and uuid come from its place in the list, counted from 1. Add new members
    // at the end: one inserted earlier shifts the identity of those after it, and links computed
    // from the old numbers then point to other rows.
    auto rows = [](const std::string& table, const std::vector<Json>& members) {
        Json list = Json::array();
        qint64 id = 0;
        for (Json row : members) {
            ++id;
            Json full{{"uuid", stableUuid(table + std::to_string(id))}, {"id", id}, {"sync", id}};
            // Merged last, so a field the member names itself would win over the computed uuid, id
            // or sync.
            full.update(row);
            list.push_back(full);
        }
        return list;
    };
    std::vector<Json> droits;
    for (const char* label : {"Administrateur", "Enseignant", "Parent", "Tuteur", "Élève", "Caissier", "Préfet",
                              "Inspecteur", "Directeur des études", "Directeur de discipline", "Promoteur"})
        droits.push_back(Json{{"nom", label}});
    // The numbers are the places of "Primaire" and "Secondaire" in the section list below;
    // reordering that list would swap the classes' sections.
    const std::string primaire = stableUuid("dorvel_section1");
    const std::string secondaire = stableUuid("dorvel_section2");
    std::vector<Json> classes;
    for (int year = 1; year <= 6; ++year)
        classes.push_back(Json{{"section_uuid", primaire}, {"nom", std::to_string(year) + (year == 1 ? "re" : "e") + " primaire"}});
    // Appended after the six primary classes, so these take numbers 7 to 12: "1re secondaire" is
    // hashed as "dorvel_classe7".
    for (int year = 1; year <= 6; ++year)
        classes.push_back(Json{{"section_uuid", secondaire}, {"nom", std::to_string(year) + (year == 1 ? "re" : "e") + " secondaire"}});
    std::vector<Json> cours;
    for (const char* name : {"Français", "Mathématiques", "Sciences", "Histoire", "Géographie", "Anglais"})
        cours.push_back(Json{{"nom", name}});
    const std::vector<Json> annees{Json{{"ecole_uuid", nullptr}, {"annee", "2025-2026"}},
                                   Json{{"ecole_uuid", nullptr}, {"annee", "2026-2027"}}};
    // Every sample course is given to every class in every year, so that any year a new
    // school starts in has its course file.
    std::vector<Json> liens;
    // The counters start at 1 to match the numbers rows() gives. 2 years of 12 classes and 6
    // courses make 144 links, the second year's starting at 73. A seventh course would renumber
    // the links from the second class on, and so change what their uuids stand for.
    for (std::size_t annee = 1; annee <= annees.size(); ++annee)
        for (std::size_t classe = 1; classe <= classes.size(); ++classe)
            for (std::size_t course = 1; course <= cours.size(); ++course)
                liens.push_back(Json{{"cours_uuid", stableUuid("dorvel_cours" + std::to_string(course))},
                                     {"classe_uuid", stableUuid("dorvel_classe" + std::to_string(classe))},
                                     {"annee_scolaire_uuid", stableUuid("dorvel_annee_scolaire" + std::to_string(annee))},
                                     {"coefficient", 1.0}});
    // Each table name passed to rows() must be the prefix hashed in the links above, or they would
    // point to no row.
    return Json{
        {"dorvel_droit", rows("dorvel_droit", droits)},
        {"dorvel_section", rows("dorvel_section", {Json{{"nom", "Primaire"}}, Json{{"nom", "Secondaire"}}})},
        {"dorvel_classe", rows("dorvel_classe", classes)},
        {"dorvel_cours", rows("dorvel_cours", cours)},
        {"dorvel_annee_scolaire", rows("dorvel_annee_scolaire", annees)},
        {"dorvel_cours_classe", rows("dorvel_cours_classe", liens)},
        {"dorvel_periode", rows("dorvel_periode", {Json{{"nom", "1re période"}}, Json{{"nom", "2e période"}},
                                                   Json{{"nom", "3e période"}}, Json{{"nom", "4e période"}}})},
    };
}

Json DevServer::etdData()
{
    // Here the number is given by hand instead of counted, so it must stay unique within its
    // table.
    auto action = [](const std::string& table, qint64 id, Json row) {
        Json full{{"action", "I"}, {"uuid", stableUuid(table + std::to_string(id))}, {"id", id}, {"sync", id}};
        full.update(row);
        return full;
    };
    // These levels are linked by id, not by uuid: Limete has territoire_ville_id 1, the town
    // Kinshasa, whose province_id 1 is the province of that name. Renumbering a parent means
    // changing its children too.
    return Json{
        {"dorvel_province",
         Json::array({action("dorvel_province", 1, {{"nom", "Kinshasa"}}),
                      action("dorvel_province", 2, {{"nom", "Kongo-Central"}}),
                      action("dorvel_province", 3, {{"nom", "Haut-Katanga"}})})},
        {"dorvel_territoire_ville",
         Json::array({action("dorvel_territoire_ville", 1, {{"nom", "Kinshasa"}, {"province_id", 1}, {"type", "Ville"}}),
                      action("dorvel_territoire_ville", 2, {{"nom", "Matadi"}, {"province_id", 2}, {"type", "Ville"}}),
                      action("dorvel_territoire_ville", 3, {{"nom", "Lubumbashi"}, {"province_id", 3}, {"type", "Ville"}})})},
        {"dorvel_secteur_chafferie_commune",
         Json::array({action("dorvel_secteur_chafferie_commune", 1,
                             {{"nom", "Gombe"}, {"territoire_ville_id", 1}, {"type", "Commune"}}),
                      action("dorvel_secteur_chafferie_commune", 2,
                             {{"nom", "Limete"}, {"territoire_ville_id", 1}, {"type", "Commune"}}),
                      action("dorvel_secteur_chafferie_commune", 3,
                             {{"nom", "Kampemba"}, {"territoire_ville_id", 3}, {"type", "Commune"}})})},
    };
}
