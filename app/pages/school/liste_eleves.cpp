#include "pages/school/liste_eleves.h"

#include "pages/school/ecole_listes.h"
#include "platform/core/folded_text.h"

#include <QVariant>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <numeric>
#include <stdexcept>

namespace {

// A student's values in the order they are packed; each is its length plus one as a varint
// (0 for none) followed by its bytes.
enum Champ : int {
    uuid,
    nom,
    postnom,
    prenom,
    dateNaissance,
    classeNom,
    sexe,
    photo,
    salleUuid,
    lieuxNaissance,
    adresse,
    nomPere,
    nomMere,
    nomTuteur,
    telephone1,
    telephone2,
    emailTuteur,
    matriculeEpst,
    salleNom,
    champs
};

const std::array<const char*, champs> kColonnes{
    "uuid",        "nom",         "postnom",     "prenom",       "date_naissance", "classe_nom",  "sexe",
    "photo",       "salle_uuid",  "lieux_naissance", "adresse",  "nom_pere",       "nom_mere",    "nom_tuteur",
    "telephone_1", "telephone_2", "email_tuteur", "matricule_epst", "salle_nom"};
const QString kPoints = QStringLiteral("total_points_retranches");

// What a value not stored as text reads as, as a row of the store would give it.
std::string texteDe(const PackedRows::Value& value)
{
    QVariant variant;
    if (value.type == PackedRows::Type::integer)
        variant = QVariant::fromValue<qint64>(value.integer);
    else if (value.type == PackedRows::Type::real)
        variant = value.real;
    return variant.toString().toStdString();
}

void ajouterLongueur(std::string& out, std::size_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

std::size_t lireLongueur(const char*& at)
{
    std::size_t value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
        shift += 7;
    }
}

void ajouterChamp(std::string& out, const std::optional<std::string_view>& value)
{
    if (!value) {
        out.push_back(0);
        return;
    }
    ajouterLongueur(out, value->size() + 1);
    out.append(value->data(), value->size());
}

std::optional<QString> enTexte(std::optional<std::string_view> value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
}

} // namespace

struct ListeEleves::Morceau {
    std::string octets;              // the students, one after the other
    std::vector<std::size_t> debuts; // where each student starts in octets
    std::string cles;                // each student's folded search text, each followed by '\n'
    std::vector<std::size_t> debutsCles;

    // The values of the student at that position, in packing order, and its conduct score.
    std::array<std::optional<std::string_view>, champs> valeurs(std::size_t position, int& score) const
    {
        const char* at = octets.data() + debuts[position];
        qint32 stored = 0;
        std::memcpy(&stored, at, sizeof stored);
        score = stored;
        at += sizeof stored;
        std::array<std::optional<std::string_view>, champs> out;
        for (auto& value : out) {
            const std::size_t length = lireLongueur(at);
            if (length == 0)
                continue;
            value = std::string_view(at, length - 1);
            at += length - 1;
        }
        return out;
    }
};

struct ListeEleves::Donnees {
    Contexte contexte;
    std::vector<Morceau> morceaux;
    std::vector<qsizetype> premiers;  // the position of each piece's first student
    qsizetype total = 0;

    std::pair<const Morceau*, std::size_t> trouver(qsizetype index) const
    {
        if (index < 0 || index >= total)
            throw std::out_of_range("ListeEleves: no student at this position");
        const auto it = std::upper_bound(premiers.begin(), premiers.end(), index) - 1;
        const auto piece = static_cast<std::size_t>(it - premiers.begin());
        return {&morceaux[piece], static_cast<std::size_t>(index - *it)};
    }
};

ListeEleves::ListeEleves() : ListeEleves(Contexte{}) {}

ListeEleves::ListeEleves(Contexte contexte) : m_donnees(std::make_shared<Donnees>())
{
    m_donnees->contexte = std::move(contexte);
}

qsizetype ListeEleves::size() const
{
    return m_donnees->total;
}

void ListeEleves::ajouter(const QStringList& colonnes, const PackedRows& lignes)
{
    if (lignes.isEmpty())
        return;
    // Where each packed value comes from in the rows; -1 for a column the rows lack.
    std::array<qsizetype, champs> source{};
    for (int champ = 0; champ < champs; ++champ)
        source[champ] = colonnes.indexOf(QLatin1String(kColonnes[champ]));
    const qsizetype points = colonnes.indexOf(kPoints);

    Morceau morceau;
    morceau.debuts.reserve(static_cast<std::size_t>(lignes.rowCount()));
    morceau.debutsCles.reserve(static_cast<std::size_t>(lignes.rowCount()));
    std::vector<PackedRows::Value> values(static_cast<std::size_t>(colonnes.size()));
    std::vector<std::string> converted(static_cast<std::size_t>(colonnes.size()));
    for (qsizetype r = 0; r < lignes.rowCount(); ++r) {
        PackedRows::Cursor cursor = lignes.row(r);
        for (auto& value : values)
            value = cursor.next();
        const auto valeur = [&](int champ) -> std::optional<std::string_view> {
            if (source[champ] < 0)
                return std::nullopt;
            const auto column = static_cast<std::size_t>(source[champ]);
            const PackedRows::Value& value = values[column];
            if (value.type == PackedRows::Type::null)
                return std::nullopt;
            if (value.type == PackedRows::Type::text)
                return value.text;
            converted[column] = texteDe(value);
            return converted[column];
        };
        const auto ou = [&](int champ) { return valeur(champ).value_or(std::string_view()); };

        qint64 retranches = 0;
        if (points >= 0) {
            const PackedRows::Value& value = values[static_cast<std::size_t>(points)];
            if (value.type == PackedRows::Type::integer)
                retranches = value.integer;
            else if (value.type == PackedRows::Type::real)
                retranches = static_cast<qint64>(value.real);
            else if (value.type == PackedRows::Type::text)
                retranches = QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size())).toLongLong();
        }
        const QByteArray date = EcoleListes::formaterDate(enTexte(valeur(dateNaissance))).toUtf8();
        const std::string_view dateVue(date.constData(), static_cast<std::size_t>(date.size()));

        morceau.debuts.push_back(morceau.octets.size());
        const auto score = static_cast<qint32>(100 - retranches);
        morceau.octets.append(reinterpret_cast<const char*>(&score), sizeof score);
        for (int champ = 0; champ < champs; ++champ) {
            if (champ == dateNaissance)
                ajouterChamp(morceau.octets, dateVue);
            else if (champ == nom || champ == postnom || champ == prenom || champ == classeNom || champ == sexe)
                ajouterChamp(morceau.octets, ou(champ));  // never absent on a card
            else
                ajouterChamp(morceau.octets, valeur(champ));
        }

        // Name, birth date, sex, room and registration number, as the card shows them.
        morceau.debutsCles.push_back(morceau.cles.size());
        for (const std::string_view part : {ou(nom), std::string_view(" "), ou(postnom), std::string_view(" "),
                                            ou(prenom), std::string_view(" "), dateVue, std::string_view(" "),
                                            ou(sexe), std::string_view(" "), ou(salleNom), std::string_view(" "),
                                            ou(matriculeEpst)})
            FoldedText::appendUtf8(morceau.cles, part);
        morceau.cles.push_back('\n');
    }
    morceau.octets.shrink_to_fit();
    morceau.cles.shrink_to_fit();
    m_donnees->premiers.push_back(m_donnees->total);
    m_donnees->total += lignes.rowCount();
    m_donnees->morceaux.push_back(std::move(morceau));
}

EleveItem ListeEleves::at(qsizetype index) const
{
    const auto [morceau, position] = m_donnees->trouver(index);
    int score = 100;
    const auto v = morceau->valeurs(position, score);
    const auto texte = [&](int champ) { return enTexte(v[champ]).value_or(QString()); };
    EleveItem eleve;
    eleve.nom = texte(nom);
    eleve.postnom = texte(postnom);
    eleve.prenom = texte(prenom);
    eleve.dateNaissance = texte(dateNaissance);
    eleve.classeNom = texte(classeNom);
    eleve.sexe = texte(sexe);
    if (v[photo])
        eleve.photo = QByteArray(v[photo]->data(), static_cast<qsizetype>(v[photo]->size()));
    eleve.uuid = enTexte(v[uuid]);
    eleve.salleUuid = enTexte(v[salleUuid]);
    eleve.lieuxNaissance = enTexte(v[lieuxNaissance]);
    eleve.adresse = enTexte(v[adresse]);
    eleve.nomPere = enTexte(v[nomPere]);
    eleve.nomMere = enTexte(v[nomMere]);
    eleve.nomTuteur = enTexte(v[nomTuteur]);
    eleve.telephone1 = enTexte(v[telephone1]);
    eleve.telephone2 = enTexte(v[telephone2]);
    eleve.emailTuteur = enTexte(v[emailTuteur]);
    eleve.matriculeEpst = enTexte(v[matriculeEpst]);
    const Contexte& contexte = m_donnees->contexte;
    eleve.ecoleUuid = contexte.ecoleUuid;
    eleve.anneeUuid = contexte.anneeUuid;
    eleve.sectionUuid = contexte.sectionUuid;
    eleve.classeUuid = contexte.classeUuid;
    eleve.salleNom = enTexte(v[salleNom]);
    eleve.conduiteScore = score;
    return eleve;
}

std::optional<EleveItem> ListeEleves::parUuid(const QString& cherche) const
{
    const QByteArray wanted = cherche.toUtf8();
    const std::string_view wantedView(wanted.constData(), static_cast<std::size_t>(wanted.size()));
    qsizetype index = 0;
    for (const Morceau& morceau : m_donnees->morceaux) {
        for (std::size_t position = 0; position < morceau.debuts.size(); ++position, ++index) {
            // The uuid comes first, after the score: no need to unpack the rest.
            const char* at = morceau.octets.data() + morceau.debuts[position] + sizeof(qint32);
            const std::size_t length = lireLongueur(at);
            if (length != 0 && std::string_view(at, length - 1) == wantedView)
                return this->at(index);
        }
    }
    return std::nullopt;
}

QList<qsizetype> ListeEleves::filtrer(const QString& recherche) const
{
    QList<qsizetype> kept;
    const QString trimmed = recherche.trimmed();
    if (trimmed.isEmpty()) {
        kept.resize(m_donnees->total);
        std::iota(kept.begin(), kept.end(), 0);
        return kept;
    }
    const QByteArray folded = FoldedText::of(trimmed).toUtf8();
    const std::string_view needle(folded.constData(), static_cast<std::size_t>(folded.size()));
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    for (std::size_t piece = 0; piece < m_donnees->morceaux.size(); ++piece) {
        const Morceau& morceau = m_donnees->morceaux[piece];
        const char* const begin = morceau.cles.data();
        const char* const end = begin + morceau.cles.size();
        const char* from = begin;
        // One scan over the whole piece; a match moves on to the next student's text.
        for (;;) {
            const char* found = std::search(from, end, searcher);
            if (found == end)
                break;
            const auto offset = static_cast<std::size_t>(found - begin);
            const auto next = std::upper_bound(morceau.debutsCles.begin(), morceau.debutsCles.end(), offset);
            const auto position = static_cast<std::size_t>(next - morceau.debutsCles.begin()) - 1;
            kept.append(m_donnees->premiers[piece] + static_cast<qsizetype>(position));
            if (next == morceau.debutsCles.end())
                break;
            from = begin + *next;
        }
    }
    return kept;
}
