/*
 * Supplies the fixed French choices for school statistics: school types, years, trimesters,
 * levels, cycles, humanities options, class names and the tree of provinces. The constant lists
 * are built on first use as function-local statics and handed out by constant reference, while the
 * three name lookups on the tree return lists by value. The methods for single level and cycle
 * names feed both the choice lists and the classroom lookup, so one spelling serves both. Place
 * choices go from province to educational province to sub-province, and each step needs the names
 * chosen before it. Lookups compare exact text, so case, accents and blanks are part of the key.
 */
#include "models/school_statistics_options.h"

// The returned reference stays valid until statics are destroyed at program exit, so a caller can
// hold it without copying the list.
const QStringList& SchoolStatisticsOptions::schoolTypeOptions()
{
    // The initialiser runs once, on the first call; the language makes other threads calling at
    // that moment wait until the list is complete.
    static const QStringList options {
        QStringLiteral("Non Conventionné (NC)"),
        QStringLiteral("Catholique (ECCATH)"),
        QStringLiteral("Protestant (ECP)"),
        QStringLiteral("Kimbanguiste (ECK)"),
        QStringLiteral("Islamique (ECI)"),
        QStringLiteral("Salutiste (ECS)"),
        QStringLiteral("Fraternité (ECF)"),
        QStringLiteral("Privée (EPR)"),
        QStringLiteral("Autres (AEC)"),
    };
    return options;
}

// The years are written out, not worked out from the current date, so the choices change only when
// this list is edited.
const QStringList& SchoolStatisticsOptions::schoolYearOptions()
{
    static const QStringList options {QStringLiteral("2025-2026"), QStringLiteral("2026-2027")};
    return options;
}

// The order is that of the school year: index 0 is the first trimester and index 2 the third. A
// blank stands between number and suffix, so "1er Trimestre" does not equal the first entry.
const QStringList& SchoolStatisticsOptions::trimesterOptions()
{
    // The second is written with a small t: stored rows and the previous-trimester lookup rely on it.
    static const QStringList options {
        QStringLiteral("1 er Trimestre"), QStringLiteral("2 ème trimestre"), QStringLiteral("3 ème Trimestre")};
    return options;
}

// The level names are functions rather than global constants, so a caller running during static
// initialisation still gets a finished string. This one is also the key that selects the three
// nursery classes in classroomLabelsForSchoolLevel.
const QString& SchoolStatisticsOptions::prescolaire()
{
    static const QString level = QStringLiteral("Enseignement préscolaire (Maternelle)");
    return level;
}

// As a key in classroomLabelsForSchoolLevel this text selects the six primary classes; changing it
// here changes the choice list and the lookup together.
const QString& SchoolStatisticsOptions::primaire()
{
    static const QString level = QStringLiteral("Enseignement primaire");
    return level;
}

// classroomLabelsForSchoolLevel has no test for this level, so it receives the four-year fallback
// list. The text carries an accent in "Sécondaire"; a value spelled "Secondaire" is a different
// string to any comparison.
const QString& SchoolStatisticsOptions::secondaire()
{
    static const QString level = QStringLiteral("Enseignement Sécondaire");
    return level;
}

// A cycle, not a level, yet classroomLabelsForSchoolLevel accepts it in place of a level and
// answers with the seventh and eighth years.
const QString& SchoolStatisticsOptions::cycleOrientation()
{
    static const QString cycle = QStringLiteral("Cycle d'Orientation");
    return cycle;
}

// Passed to classroomLabelsForSchoolLevel, this cycle matches none of its tests and gets the
// four-year fallback list, the same result as secondaire().
const QString& SchoolStatisticsOptions::cycleHumanites()
{
    static const QString cycle = QStringLiteral("Cycle des Humanités");
    return cycle;
}

// Runs from the youngest pupils to the oldest. The two secondary cycles are not in it; they come
// from secondaryCycles(), as a finer choice than the level.
const QStringList& SchoolStatisticsOptions::schoolLevelOptions()
{
    // Calling the three methods here builds their strings if they do not exist yet, so the list
    // does not depend on which method was used first. QString shares its data on copy, so the text
    // is not duplicated.
    static const QStringList levels {prescolaire(), primaire(), secondaire()};
    return levels;
}

// Both entries can be passed to classroomLabelsForSchoolLevel, which gives two classes for the
// first and four for the second.
const QStringList& SchoolStatisticsOptions::secondaryCycles()
{
    static const QStringList cycles {cycleOrientation(), cycleHumanites()};
    return cycles;
}

// The entries stand in a written order, not one that a sort would give: "Électronique" comes last,
// after "Vétérinaire". Search the list linearly, since a binary search relies on sorted data.
const QStringList& SchoolStatisticsOptions::humanitiesOptions()
{
    // Compare whole entries, not beginnings: "Pédagogie Générale" is also the start of "Pédagogie
    // Générale / Cycle Court". Two entries contain an ampersand, which Qt buttons and menu actions
    // read as a shortcut marker unless it is doubled.
    static const QStringList options {
        QStringLiteral("Agriculture Générale"),
        QStringLiteral("Arts Plastiques"),
        QStringLiteral("Coiffure"),
        QStringLiteral("Commerciale & Gestion"),
        QStringLiteral("Construction"),
        QStringLiteral("Coupe et Couture"),
        QStringLiteral("Esthétique"),
        QStringLiteral("Foresterie"),
        QStringLiteral("Hydro-Pneumatique"),
        QStringLiteral("Hôtellerie et Restauration"),
        QStringLiteral("Hotesse d'Accueil"),
        QStringLiteral("Industries Agricoles"),
        QStringLiteral("Informatique de Gestion"),
        QStringLiteral("Latin-Grec"),
        QStringLiteral("Latin-Mathématiques"),
        QStringLiteral("Latin-Philosophie"),
        QStringLiteral("Menuiserie-Ébénisterie"),
        QStringLiteral("Musique"),
        QStringLiteral("Mécanique / Machines-Outils"),
        QStringLiteral("Mécanique Automobile"),
        QStringLiteral("Nutrition"),
        QStringLiteral("Pédagogie Générale"),
        QStringLiteral("Pédagogie Générale / Cycle Court"),
        QStringLiteral("Pédagogie Maternelle"),
        QStringLiteral("Pédagogie Pré-Scolaire"),
        QStringLiteral("Pêche et Navigation"),
        QStringLiteral("Scientifique"),
        QStringLiteral("Secrétariat & Administration"),
        QStringLiteral("Sociale"),
        QStringLiteral("Technique d'Hébergement"),
        QStringLiteral("Vétérinaire"),
        QStringLiteral("Éducation Physique"),
        QStringLiteral("Électricité Générale"),
        QStringLiteral("Électronique"),
    };
    return options;
}

// Takes a level name or a cycle name and returns a reference to one of four static lists, so no
// list is copied. The number of labels depends on the key: three for nursery, six for primary, two
// for the orientation cycle and four for anything else.
const QStringList& SchoolStatisticsOptions::classroomLabelsForSchoolLevel(const QString& level)
{
    // All four lists are built on the first call, whichever level is asked for. The nursery labels
    // put the age first and the year in brackets, so they share no text with the other lists.
    static const QStringList maternelle {QStringLiteral("3 ans (1 ère année)"), QStringLiteral("4 ans (2 ème année)"),
        QStringLiteral("5 ans (3 ème année)")};
    static const QStringList primaireLabels {QStringLiteral("1 ère année"), QStringLiteral("2 ème année"),
        QStringLiteral("3 ème année"), QStringLiteral("4 ème année"), QStringLiteral("5 ème année"),
        QStringLiteral("6 ème année")};
    // The numbering goes on from the six primary years, so these labels cannot be confused with
    // those of another list.
    static const QStringList orientation {QStringLiteral("7 ère année"), QStringLiteral("8 ème année")};
    // The numbering starts again at one, and these four labels equal the first four primary ones.
    // "2 ème année" alone therefore does not tell the level; keep the level or cycle beside the
    // label.
    static const QStringList autres {QStringLiteral("1 ère année"), QStringLiteral("2 ème année"),
        QStringLiteral("3 ème année"), QStringLiteral("4 ème année")};
    // QString equality respects case and accents. The three keys differ from one another, so the
    // order of the tests does not affect the result.
    if (level == prescolaire())
        return maternelle;
    if (level == primaire())
        return primaireLabels;
    if (level == cycleOrientation())
        return orientation;
    // Serves secondaire() and cycleHumanites(), and also an empty or unknown level: a mistyped
    // name gives these four classes, not an empty list.
    return autres;
}

// The tree is the one source for provinces(), educationalProvinces() and subProvinces(). Its order
// is the order in which those methods return names.
const QList<SchoolStatisticsOptions::Province>& SchoolStatisticsOptions::educationalProvincesByProvince()
{
    // Each entry is a province name followed by a braced list of educational provinces, and each
    // of those is a name followed by its sub-provinces. The list braces are needed even around a
    // single item, as for Haut-Lomami. Province names must stay unique, because the lookups stop
    // at the first match. Sub-province names may repeat: "Businga" is under both Nord-Ubangi 2 and
    // Sud-Ubangi 2, so such a name identifies a place only together with its parents. The spelling
    // can differ between depths, as in "Bas-Uele" and its "Bas-Uélé", so a key must come from its
    // own depth.
    static const QList<Province> tree {
        {QStringLiteral("Kinshasa"),
            {{QStringLiteral("Funa"),
                 {QStringLiteral("Kalamu 1"), QStringLiteral("Kalamu 2"), QStringLiteral("Kasa-Vubu"),
                     QStringLiteral("Bandalungwa"), QStringLiteral("Bumbu"), QStringLiteral("Selembao")}},
                {QStringLiteral("Lukunga"),
                    {QStringLiteral("Gombe"), QStringLiteral("Ngaliema 1"), QStringLiteral("Ngaliema 2"),
                        QStringLiteral("Mont-Ngafula 1"), QStringLiteral("Mont-Ngafula 2"), QStringLiteral("Kintambo"),
                        QStringLiteral("Lingwala")}},
                {QStringLiteral("Mont-Amba"),
                    {QStringLiteral("Lemba 1"), QStringLiteral("Lemba 2"), QStringLiteral("Limete"),
                        QStringLiteral("Matete"), QStringLiteral("Kisenso"), QStringLiteral("Ngaba")}},
                {QStringLiteral("Plateau"),
                    {QStringLiteral("Maluku 1"), QStringLiteral("Maluku 2"), QStringLiteral("Nsele 1"),
                        QStringLiteral("Nsele 2"), QStringLiteral("Kinkole"), QStringLiteral("Mikondo")}},
                {QStringLiteral("Tshangu"),
                    {QStringLiteral("Ndjili 1"), QStringLiteral("Ndjili 2"), QStringLiteral("Kimbanseke 1"),
                        QStringLiteral("Kimbanseke 2"), QStringLiteral("Masina 1"), QStringLiteral("Masina 2"),
                        QStringLiteral("Nsele 3"), QStringLiteral("Kipoko")}}}},
        {QStringLiteral("Kongo Central"),
            {{QStringLiteral("Kongo Central 1"),
                 {QStringLiteral("Matadi 1"), QStringLiteral("Matadi 2"), QStringLiteral("Moanda"),
                     QStringLiteral("Boma"), QStringLiteral("Lukula"), QStringLiteral("Seke-Banza")}},
                {QStringLiteral("Kongo Central 2"),
                    {QStringLiteral("Mbanza-Ngungu"), QStringLiteral("Kasangulu"), QStringLiteral("Kimvula"),
                        QStringLiteral("Madimba")}},
                {QStringLiteral("Kongo Central 3"),
                    {QStringLiteral("Luozi"), QStringLiteral("Songololo"), QStringLiteral("Kimpese"),
                        QStringLiteral("Banza-Ngungu")}}}},
        {QStringLiteral("Kwango"),
            {{QStringLiteral("Kwango 1"),
                 {QStringLiteral("Kenge 1"), QStringLiteral("Kenge 2"), QStringLiteral("Boko"),
                     QStringLiteral("Popokabaka")}},
                {QStringLiteral("Kwango 2"),
                    {QStringLiteral("Kahemba"), QStringLiteral("Feshi"), QStringLiteral("Kasongo-Lunda 1"),
                        QStringLiteral("Kasongo-Lunda 2")}}}},
        {QStringLiteral("Kwilu"),
            {{QStringLiteral("Kwilu 1"),
                 {QStringLiteral("Bandundu"), QStringLiteral("Bagata"), QStringLiteral("Bulungu 1"),
                     QStringLiteral("Bulungu 2")}},
                {QStringLiteral("Kwilu 2"),
                    {QStringLiteral("Kikwit 1"), QStringLiteral("Kikwit 2"), QStringLiteral("Gungu 1"),
                        QStringLiteral("Gungu 2"), QStringLiteral("Idiofa 1")}},
                {QStringLiteral("Kwilu 3"),
                    {QStringLiteral("Idiofa 2"), QStringLiteral("Mangai"), QStringLiteral("Masi-Manimba 1"),
                        QStringLiteral("Masi-Manimba 2")}}}},
        {QStringLiteral("Mai-Ndombe"),
            {{QStringLiteral("Mai-Ndombe 1"),
                 {QStringLiteral("Inongo 1"), QStringLiteral("Inongo 2"), QStringLiteral("Kiri"),
                     QStringLiteral("Oshwe")}},
                {QStringLiteral("Mai-Ndombe 2"),
                    {QStringLiteral("Kutu 1"), QStringLiteral("Kutu 2"), QStringLiteral("Bokoro")}},
                {QStringLiteral("Mai-Ndombe 3"), {QStringLiteral("Mushie"), QStringLiteral("Yumbi")}}}},
        {QStringLiteral("Équateur"),
            {{QStringLiteral("Équateur 1"),
                 {QStringLiteral("Mbandaka 1"), QStringLiteral("Mbandaka 2"), QStringLiteral("Bikoro"),
                     QStringLiteral("Ingende")}},
                {QStringLiteral("Équateur 2"),
                    {QStringLiteral("Basankusu"), QStringLiteral("Bolomba"), QStringLiteral("Makanza"),
                        QStringLiteral("Lukolela")}}}},
        {QStringLiteral("Tshuapa"),
            {{QStringLiteral("Tshuapa 1"),
                 {QStringLiteral("Boende 1"), QStringLiteral("Boende 2"), QStringLiteral("Befale"),
                     QStringLiteral("Djolu")}},
                {QStringLiteral("Tshuapa 2"), {QStringLiteral("Ikela"), QStringLiteral("Monkoto")}}}},
        {QStringLiteral("Mongala"),
            {{QStringLiteral("Mongala 1"),
                 {QStringLiteral("Lisala 1"), QStringLiteral("Lisala 2"), QStringLiteral("Bumba 1"),
                     QStringLiteral("Bumba 2")}},
                {QStringLiteral("Mongala 2"), {QStringLiteral("Bongandanga")}}}},
        {QStringLiteral("Nord-Ubangi"),
            {{QStringLiteral("Nord-Ubangi 1"),
                 {QStringLiteral("Gbadolite 1"), QStringLiteral("Gbadolite 2"), QStringLiteral("Mobayi-Mbongo")}},
                {QStringLiteral("Nord-Ubangi 2"),
                    {QStringLiteral("Businga"), QStringLiteral("Yakoma"), QStringLiteral("Bosobolo")}}}},
        {QStringLiteral("Sud-Ubangi"),
            {{QStringLiteral("Sud-Ubangi 1"),
                 {QStringLiteral("Gemena 1"), QStringLiteral("Gemena 2"), QStringLiteral("Libenge")}},
                {QStringLiteral("Sud-Ubangi 2"),
                    {QStringLiteral("Zongo"), QStringLiteral("Budjala"), QStringLiteral("Businga")}}}},
        {QStringLiteral("Bas-Uele"),
            {{QStringLiteral("Bas-Uélé"),
                {QStringLiteral("Buta 1"), QStringLiteral("Buta 2"), QStringLiteral("Aketi"), QStringLiteral("Ango"),
                    QStringLiteral("Bambesa"), QStringLiteral("Poko")}}}},
        {QStringLiteral("Haut-Uele"),
            {{QStringLiteral("Haut-Uélé 1"),
                 {QStringLiteral("Isiro 1"), QStringLiteral("Isiro 2"), QStringLiteral("Watsa"),
                     QStringLiteral("Faradje")}},
                {QStringLiteral("Haut-Uélé 2"),
                    {QStringLiteral("Dungu"), QStringLiteral("Niangara"), QStringLiteral("Rungu"),
                        QStringLiteral("Wamba")}}}},
        {QStringLiteral("Ituri"),
            {{QStringLiteral("Ituri 1"),
                 {QStringLiteral("Bunia 1"), QStringLiteral("Bunia 2"), QStringLiteral("Irumu 1"),
                     QStringLiteral("Irumu 2")}},
                {QStringLiteral("Ituri 2"),
                    {QStringLiteral("Djugu 1"), QStringLiteral("Djugu 2"), QStringLiteral("Mahagi 1"),
                        QStringLiteral("Mahagi 2")}},
                {QStringLiteral("Ituri 3"),
                    {QStringLiteral("Mambasa 1"), QStringLiteral("Mambasa 2"), QStringLiteral("Aru 1"),
                        QStringLiteral("Aru 2")}}}},
        {QStringLiteral("Tshopo"),
            {{QStringLiteral("Tshopo 1"),
                 {QStringLiteral("Kisangani 1"), QStringLiteral("Kisangani 2"), QStringLiteral("Kisangani 3"),
                     QStringLiteral("Banalia"), QStringLiteral("Bafwasende")}},
                {QStringLiteral("Tshopo 2"),
                    {QStringLiteral("Isangi"), QStringLiteral("Opala"), QStringLiteral("Ubundu"),
                        QStringLiteral("Yahuma")}}}},
        {QStringLiteral("Haut-Lomami"),
            {{QStringLiteral("Haut-Lomami 1"),
                {QStringLiteral("Kamina 1"), QStringLiteral("Kamina 2"), QStringLiteral("Bukama"),
                    QStringLiteral("Kabongo 1"), QStringLiteral("Kabongo 2"), QStringLiteral("Malemba-Nkulu")}}}},
        {QStringLiteral("Lomami"),
            {{QStringLiteral("Lomami 1"),
                 {QStringLiteral("Kabinda 1"), QStringLiteral("Kabinda 2"), QStringLiteral("Ngandajika 1"),
                     QStringLiteral("Ngandajika 2")}},
                {QStringLiteral("Lomami 2"),
                    {QStringLiteral("Mwene-Ditu 1"), QStringLiteral("Mwene-Ditu 2"), QStringLiteral("Lubao 1"),
                        QStringLiteral("Lubao 2")}}}},
        {QStringLiteral("Sankuru"),
            {{QStringLiteral("Sankuru 1"),
                 {QStringLiteral("Lusambo 1"), QStringLiteral("Lusambo 2"), QStringLiteral("Lodja 1"),
                     QStringLiteral("Lodja 2"), QStringLiteral("Katako-Kombe")}},
                {QStringLiteral("Sankuru 2"),
                    {QStringLiteral("Lubefu"), QStringLiteral("Kole 1"), QStringLiteral("Kole 2")}}}},
        {QStringLiteral("Kasaï"),
            {{QStringLiteral("Kasaï 1"),
                 {QStringLiteral("Luebo 1"), QStringLiteral("Luebo 2"), QStringLiteral("Tshikapa 1"),
                     QStringLiteral("Tshikapa 2")}},
                {QStringLiteral("Kasaï 2"),
                    {QStringLiteral("Ilebo 1"), QStringLiteral("Ilebo 2"), QStringLiteral("Dekese"),
                        QStringLiteral("Mweka 1"), QStringLiteral("Mweka 2")}}}},
        {QStringLiteral("Kasaï Central"),
            {{QStringLiteral("Kasaï Central 1"),
                 {QStringLiteral("Kananga 1"), QStringLiteral("Kananga 2"), QStringLiteral("Kananga 3"),
                     QStringLiteral("Demba 1"), QStringLiteral("Demba 2")}},
                {QStringLiteral("Kasaï Central 2"),
                    {QStringLiteral("Luiza 1"), QStringLiteral("Luiza 2"), QStringLiteral("Kazumba 1"),
                        QStringLiteral("Kazumba 2"), QStringLiteral("Dibaya")}}}},
        {QStringLiteral("Kasaï Oriental"),
            {{QStringLiteral("Kasaï Oriental 1"),
                 {QStringLiteral("Mbuji-Mayi 1"), QStringLiteral("Mbuji-Mayi 2"), QStringLiteral("Mbuji-Mayi 3"),
                     QStringLiteral("Tshilenge 1")}},
                {QStringLiteral("Kasaï Oriental 2"),
                    {QStringLiteral("Tshilenge 2"), QStringLiteral("Kabeya-Kamwanga"), QStringLiteral("Miabi"),
                        QStringLiteral("Lupatapata")}}}},
        {QStringLiteral("Maniema"),
            {{QStringLiteral("Maniema 1"),
                 {QStringLiteral("Kindu 1"), QStringLiteral("Kindu 2"), QStringLiteral("Kailo"),
                     QStringLiteral("Punia")}},
                {QStringLiteral("Maniema 2"),
                    {QStringLiteral("Kasongo 1"), QStringLiteral("Kasongo 2"), QStringLiteral("Kibombo"),
                        QStringLiteral("Kabambare")}}}},
        {QStringLiteral("Sud-Kivu"),
            {{QStringLiteral("Sud-Kivu 1"),
                 {QStringLiteral("Bukavu 1"), QStringLiteral("Bukavu 2"), QStringLiteral("Bukavu 3"),
                     QStringLiteral("Kabare 1"), QStringLiteral("Kabare 2")}},
                {QStringLiteral("Sud-Kivu 2"),
                    {QStringLiteral("Uvira 1"), QStringLiteral("Uvira 2"), QStringLiteral("Fizi 1"),
                        QStringLiteral("Fizi 2"), QStringLiteral("Walungu")}},
                {QStringLiteral("Sud-Kivu 3"),
                    {QStringLiteral("Shabunda"), QStringLiteral("Mwenga 1"), QStringLiteral("Mwenga 2"),
                        QStringLiteral("Kalehe 1"), QStringLiteral("Kalehe 2")}}}},
        {QStringLiteral("Nord-Kivu"),
            {{QStringLiteral("Nord-Kivu 1"),
                 {QStringLiteral("Goma 1"), QStringLiteral("Goma 2"), QStringLiteral("Goma 3"),
                     QStringLiteral("Nyiragongo"), QStringLiteral("Masisi 1")}},
                {QStringLiteral("Nord-Kivu 2"),
                    {QStringLiteral("Masisi 2"), QStringLiteral("Walikale 1"), QStringLiteral("Walikale 2"),
                        QStringLiteral("Rutshuru 1"), QStringLiteral("Rutshuru 2")}},
                {QStringLiteral("Nord-Kivu 3"),
                    {QStringLiteral("Butembo 1"), QStringLiteral("Butembo 2"), QStringLiteral("Beni 1"),
                        QStringLiteral("Beni 2"), QStringLiteral("Lubero 1"), QStringLiteral("Lubero 2")}}}},
        {QStringLiteral("Tanganyika"),
            {{QStringLiteral("Tanganyika 1"),
                 {QStringLiteral("Kalemie 1"), QStringLiteral("Kalemie 2"), QStringLiteral("Moba 1"),
                     QStringLiteral("Moba 2")}},
                {QStringLiteral("Tanganyika 2"),
                    {QStringLiteral("Kongolo 1"), QStringLiteral("Kongolo 2"), QStringLiteral("Manono"),
                        QStringLiteral("Nyunzu")}}}},
        {QStringLiteral("Haut-Katanga"),
            {{QStringLiteral("Haut-Katanga 1"),
                 {QStringLiteral("Lubumbashi 1"), QStringLiteral("Lubumbashi 2"), QStringLiteral("Lubumbashi 3"),
                     QStringLiteral("Lubumbashi 4"), QStringLiteral("Kipushi"), QStringLiteral("Sakania")}},
                {QStringLiteral("Haut-Katanga 2"),
                    {QStringLiteral("Likasi 1"), QStringLiteral("Likasi 2"), QStringLiteral("Kambove 1"),
                        QStringLiteral("Kambove 2"), QStringLiteral("Mitwaba"), QStringLiteral("Pweto")}}}},
        {QStringLiteral("Lualaba"),
            {{QStringLiteral("Lualaba 1"),
                 {QStringLiteral("Kolwezi 1"), QStringLiteral("Kolwezi 2"), QStringLiteral("Kolwezi 3"),
                     QStringLiteral("Lubudi 1"), QStringLiteral("Lubudi 2")}},
                {QStringLiteral("Lualaba 2"),
                    {QStringLiteral("Dilolo"), QStringLiteral("Kapanga"), QStringLiteral("Mutshatsha"),
                        QStringLiteral("Sandoa")}}}},
    };
    return tree;
}

// Collects the top names of the tree into a new list, from "Kinshasa" to "Lualaba". The caller may
// change the result without touching the tree.
QStringList SchoolStatisticsOptions::provinces()
{
    QStringList names;
    for (const Province& province : educationalProvincesByProvince())
        names.append(province.name);
    return names;
}

// Returns the second depth of the tree for one province: "Kwango" gives "Kwango 1" and "Kwango 2",
// and "Bas-Uele" gives the single "Bas-Uélé". An unknown or empty province gives an empty list,
// not an error.
QStringList SchoolStatisticsOptions::educationalProvinces(const QString& province)
{
    QStringList names;
    for (const Province& entry : educationalProvincesByProvince()) {
        if (entry.name != province)
            continue;
        for (const EducationalProvince& educational : entry.educationalProvinces)
            names.append(educational.name);
        // Province names are unique in the tree, so nothing after the matching entry could add a
        // name.
        break;
    }
    return names;
}

// Needs both names, because the second is searched only inside the first. "Mongala" with "Mongala
// 2" gives the single "Bongandanga"; "Kwango" with "Kwilu 1" gives an empty list, although "Kwilu
// 1" exists under another province.
QStringList SchoolStatisticsOptions::subProvinces(const QString& province, const QString& educationalProvince)
{
    // The loops walk the static tree by constant reference, so only the list that is found gets
    // copied, and that copy shares its data until one side changes it.
    for (const Province& entry : educationalProvincesByProvince()) {
        if (entry.name != province)
            continue;
        for (const EducationalProvince& educational : entry.educationalProvinces)
            if (educational.name == educationalProvince)
                return educational.subProvinces;
        // Reached when the province matched but has no such educational province; the remaining
        // entries have other names, so the search can end.
        break;
    }
    // An unknown province and an unknown educational province both end here, so the caller cannot
    // tell from the empty list which name failed.
    return {};
}
