#include "pages/school/liste_eleves.h"

#include "pages/school/ecole_listes.h"
#include "platform/core/folded_text.h"

#include <QVariant>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <stdexcept>

namespace {

// The store's columns a student is made of.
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

// The search text, in this order, joined by blanks: what the card shows of the student.
constexpr std::array<Champ, 7> kCherches{nom, postnom, prenom, dateNaissance, sexe, salleNom, matriculeEpst};
// The values only the record shows, kept as they are.
constexpr std::array<Champ, 8> kAutres{lieuxNaissance, adresse,    nomPere,    nomMere,
                                       nomTuteur,      telephone1, telephone2, emailTuteur};

// How a searched value comes back from its folded text.
enum Forme : unsigned { pareil, capitale, majuscules, autre };

using Valeurs = std::array<std::optional<std::string_view>, champs>;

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

void ajouterNombre(std::string& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

std::uint64_t lireNombre(const char*& at)
{
    std::uint64_t value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
        shift += 7;
    }
}

// Its length plus one, 0 for none, then its bytes.
void ajouterTexte(std::string& out, const std::optional<std::string_view>& value)
{
    if (!value) {
        out.push_back(0);
        return;
    }
    ajouterNombre(out, value->size() + 1);
    out.append(value->data(), value->size());
}

std::optional<std::string_view> lireTexte(const char*& at)
{
    const std::uint64_t length = lireNombre(at);
    if (length == 0)
        return std::nullopt;
    const std::string_view value(at, static_cast<std::size_t>(length - 1));
    at += length - 1;
    return value;
}

std::optional<QString> enTexte(std::optional<std::string_view> value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
}

char majuscule(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string enForme(std::string_view plie, Forme forme)
{
    std::string out(plie);
    if (forme == capitale && !out.empty())
        out[0] = majuscule(out[0]);
    else if (forme == majuscules)
        std::transform(out.begin(), out.end(), out.begin(), majuscule);
    return out;
}

// Whether the folded text in that form is the text as written, compared in place.
bool estEnForme(std::string_view brut, std::string_view plie, Forme forme)
{
    for (std::size_t i = 0; i < plie.size(); ++i) {
        const bool majuscule_ = forme == majuscules || (forme == capitale && i == 0);
        if ((majuscule_ ? majuscule(plie[i]) : plie[i]) != brut[i])
            return false;
    }
    return true;
}

// Most names are their folded text with a capital or in capitals: those need no copy.
Forme formeDe(std::string_view brut, std::string_view plie)
{
    if (brut == plie)
        return pareil;
    if (brut.size() != plie.size())
        return autre;
    for (const Forme forme : {capitale, majuscules})
        if (estEnForme(brut, plie, forme))
            return forme;
    return autre;
}

// A uuid as the store writes them: 36 lower-case hexadecimal digits and hyphens.
bool uuidCanonique(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool tiret = i == 8 || i == 13 || i == 18 || i == 23;
        if (tiret ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

int chiffre(char c)
{
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// 0 for none, 1 and 16 bytes for a canonical uuid, else its length plus two and its text.
void ajouterUuid(std::string& out, const std::optional<std::string_view>& value)
{
    if (!value) {
        out.push_back(0);
        return;
    }
    if (!uuidCanonique(*value)) {
        ajouterNombre(out, value->size() + 2);
        out.append(value->data(), value->size());
        return;
    }
    out.push_back(1);
    std::string_view digits = *value;
    for (std::size_t i = 0; i < digits.size();) {
        if (digits[i] == '-') {
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(chiffre(digits[i]) << 4 | chiffre(digits[i + 1])));
        i += 2;
    }
}

std::optional<std::string> lireUuid(const char*& at)
{
    const std::uint64_t tag = lireNombre(at);
    if (tag == 0)
        return std::nullopt;
    if (tag >= 2) {
        std::string text(at, static_cast<std::size_t>(tag - 2));
        at += tag - 2;
        return text;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        const auto byte = static_cast<unsigned char>(at[i]);
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0xF]);
    }
    at += 16;
    return text;
}

std::uint32_t decalage(std::size_t offset)
{
    if (offset > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("La liste des élèves est trop grande pour être affichée.");
    return static_cast<std::uint32_t>(offset);
}

// Room for the piece's texts before they are written, from the sizes of the values: a long
// name then fills its place once instead of being copied as the text grows past it.
void reserverTextes(ListeEleves::Morceau& morceau, const std::array<qsizetype, champs>& source, qsizetype colonnes,
                    const PackedRows& lignes)
{
    // Blanks, line end, the shown date and the numbers of a student's header, well within.
    constexpr std::size_t kParEleve = 64;
    std::size_t cles = 0;
    std::size_t octets = 0;
    std::vector<std::size_t> tailles(static_cast<std::size_t>(colonnes));
    for (qsizetype r = 0; r < lignes.rowCount(); ++r) {
        PackedRows::Cursor cursor = lignes.row(r);
        for (std::size_t& taille : tailles) {
            const PackedRows::Value value = cursor.next();
            taille = value.type == PackedRows::Type::text ? value.text.size() : 0;
        }
        const auto taille = [&](Champ champ) {
            return source[champ] >= 0 ? tailles[static_cast<std::size_t>(source[champ])] : 0;
        };
        cles += kParEleve;
        for (const Champ champ : kCherches)
            if (champ != dateNaissance)
                cles += taille(champ);
        octets += kParEleve + taille(photo) + taille(uuid);
        for (const Champ champ : kAutres)
            octets += taille(champ);
    }
    morceau.cles.reserve(cles);
    morceau.octets.reserve(octets);
}

// A student of a piece, read back: the header, then the searched values in their folded line.
struct Lecture {
    qint64 retranches = 0;
    std::uint64_t groupe = 0;
    std::optional<std::string> uuid;
    std::optional<std::string_view> photo;
    std::array<std::optional<std::string>, kCherches.size()> cherches;
    std::array<std::optional<std::string_view>, kAutres.size()> autres;
};

qint64 retranchesDe(const PackedRows::Value& value)
{
    if (value.type == PackedRows::Type::integer)
        return value.integer;
    if (value.type == PackedRows::Type::real)
        return static_cast<qint64>(value.real);
    if (value.type == PackedRows::Type::text)
        return QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size())).toLongLong();
    return 0;
}

std::uint64_t zigzag(qint64 value)
{
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

qint64 dezigzag(std::uint64_t value)
{
    return static_cast<qint64>(value >> 1) ^ -static_cast<qint64>(value & 1);
}

// A slice of a search: pieces, or positions of an earlier search.
struct Tranche {
    std::size_t debut;
    std::size_t fin;
};
// About 16,000 students a slice: a scan worth a thread of its own.
constexpr std::size_t kTrancheEleves = 16384;

} // namespace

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

namespace {

// At most limite bytes of a UTF-8 text, cut before a character that would not fit whole.
std::string_view debut(std::string_view texte, std::size_t limite)
{
    if (texte.size() <= limite)
        return texte;
    std::size_t fin = limite;
    while (fin > 0 && (static_cast<unsigned char>(texte[fin]) & 0xC0) == 0x80)
        --fin;
    return texte.substr(0, fin);
}

// A student read back; with a limit, each value only as far as its first limite bytes.
Lecture lire(const ListeEleves::Morceau& morceau, std::size_t position,
             std::size_t limite = std::numeric_limits<std::size_t>::max())
{
    Lecture out;
    const char* at = morceau.octets.data() + morceau.debuts[position];
    out.retranches = dezigzag(lireNombre(at));
    out.groupe = lireNombre(at);
    out.uuid = lireUuid(at);
    out.photo = lireTexte(at);
    const char* ligne = morceau.cles.data() + morceau.debutsCles[position];
    for (auto& value : out.cherches) {
        const std::uint64_t descripteur = lireNombre(at);
        if (descripteur == 0) {
            ++ligne;  // an absent value is an empty part of the line
            continue;
        }
        const std::size_t longueur = static_cast<std::size_t>((descripteur - 1) >> 2);
        const auto forme = static_cast<Forme>((descripteur - 1) & 3);
        const std::string_view plie(ligne, longueur);
        ligne += longueur + 1;
        value = forme == autre ? std::string(debut(*lireTexte(at), limite)) : enForme(debut(plie, limite), forme);
    }
    for (auto& value : out.autres) {
        value = lireTexte(at);
        if (value)
            value = debut(*value, limite);
    }
    return out;
}

} // namespace

ListeEleves::ListeEleves() : ListeEleves(Contexte{}) {}

ListeEleves::ListeEleves(Contexte contexte) : m_donnees(std::make_shared<Donnees>())
{
    m_donnees->contexte = std::move(contexte);
}

qsizetype ListeEleves::size() const
{
    return m_donnees->total;
}

ListeEleves::Morceau ListeEleves::preparer(const QStringList& colonnes, const PackedRows& lignes)
{
    Morceau morceau;
    if (lignes.isEmpty())
        return morceau;
    // Where each value comes from in the rows; -1 for a column the rows lack.
    std::array<qsizetype, champs> source{};
    for (int champ = 0; champ < champs; ++champ)
        source[champ] = colonnes.indexOf(QLatin1String(kColonnes[champ]));
    const qsizetype points = colonnes.indexOf(kPoints);

    morceau.debuts.reserve(static_cast<std::size_t>(lignes.rowCount()));
    morceau.debutsCles.reserve(static_cast<std::size_t>(lignes.rowCount()));
    reserverTextes(morceau, source, colonnes.size(), lignes);
    std::map<std::pair<std::string, std::optional<std::string>>, std::uint64_t> groupes;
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
        const QByteArray date = EcoleListes::formaterDate(enTexte(valeur(dateNaissance))).toUtf8();
        // Name, sex, class name and the shown date are never absent on a card.
        const auto montre = [&](Champ champ) -> std::optional<std::string_view> {
            if (champ == dateNaissance)
                return std::string_view(date.constData(), static_cast<std::size_t>(date.size()));
            if (champ == nom || champ == postnom || champ == prenom || champ == classeNom || champ == sexe)
                return valeur(champ).value_or(std::string_view());
            return valeur(champ);
        };

        morceau.debuts.push_back(decalage(morceau.octets.size()));
        morceau.debutsCles.push_back(decalage(morceau.cles.size()));
        std::string& octets = morceau.octets;
        ajouterNombre(octets, zigzag(points >= 0 ? retranchesDe(values[static_cast<std::size_t>(points)]) : 0));
        const auto salle = valeur(salleUuid);
        auto groupe = std::make_pair(std::string(*montre(classeNom)),
                                     salle ? std::optional<std::string>(std::string(*salle)) : std::nullopt);
        const auto [place, nouveau] = groupes.emplace(groupe, morceau.groupes.size());
        if (nouveau)
            morceau.groupes.push_back(std::move(groupe));
        ajouterNombre(octets, place->second);
        ajouterUuid(octets, valeur(uuid));
        ajouterTexte(octets, valeur(photo));
        for (std::size_t i = 0; i < kCherches.size(); ++i) {
            if (i > 0)
                morceau.cles.push_back(' ');
            const std::optional<std::string_view> brut = montre(kCherches[i]);
            if (!brut) {
                octets.push_back(0);
                continue;
            }
            // Folded straight into the piece's text: a long name is never held twice.
            const std::size_t debutPlie = morceau.cles.size();
            FoldedText::appendUtf8(morceau.cles, *brut);
            const std::string_view plie = std::string_view(morceau.cles).substr(debutPlie);
            const Forme forme = formeDe(*brut, plie);
            ajouterNombre(octets, ((static_cast<std::uint64_t>(plie.size()) << 2) | forme) + 1);
            if (forme == autre)
                ajouterTexte(octets, brut);
        }
        morceau.cles.push_back('\n');
        for (const Champ champ : kAutres)
            ajouterTexte(octets, valeur(champ));
    }
    morceau.octets.shrink_to_fit();
    morceau.cles.shrink_to_fit();
    return morceau;
}

void ListeEleves::ajouter(Morceau morceau)
{
    if (morceau.size() == 0)
        return;
    m_donnees->premiers.push_back(m_donnees->total);
    m_donnees->total += static_cast<qsizetype>(morceau.size());
    m_donnees->morceaux.push_back(std::move(morceau));
}

EleveItem ListeEleves::at(qsizetype index) const
{
    return eleveLu(index, std::numeric_limits<std::size_t>::max());
}

EleveItem ListeEleves::apercu(qsizetype index, qsizetype caracteres) const
{
    // A UTF-16 unit takes at most three bytes of UTF-8, and a cut before a character loses at
    // most three: that many bytes give at least as many units.
    return eleveLu(index, static_cast<std::size_t>(std::max<qsizetype>(0, caracteres)) * 3 + 3);
}

EleveItem ListeEleves::eleveLu(qsizetype index, std::size_t limite) const
{
    const auto [morceau, position] = m_donnees->trouver(index);
    const Lecture lu = lire(*morceau, position, limite);
    const auto& [classe, salle] = morceau->groupes[static_cast<std::size_t>(lu.groupe)];
    const auto cherche = [&](Champ champ) -> const std::optional<std::string>& {
        return lu.cherches[static_cast<std::size_t>(std::find(kCherches.begin(), kCherches.end(), champ) - kCherches.begin())];
    };
    const auto autre = [&](Champ champ) {
        return enTexte(lu.autres[static_cast<std::size_t>(std::find(kAutres.begin(), kAutres.end(), champ) - kAutres.begin())]);
    };
    const auto optionnel = [](const std::optional<std::string>& value) {
        return value ? enTexte(std::string_view(*value)) : std::nullopt;
    };
    const auto texte = [&](Champ champ) { return optionnel(cherche(champ)).value_or(QString()); };
    EleveItem eleve;
    eleve.nom = texte(nom);
    eleve.postnom = texte(postnom);
    eleve.prenom = texte(prenom);
    eleve.dateNaissance = texte(dateNaissance);
    eleve.classeNom = enTexte(debut(classe, limite)).value_or(QString());
    eleve.sexe = texte(sexe);
    if (lu.photo)
        eleve.photo = QByteArray(lu.photo->data(), static_cast<qsizetype>(lu.photo->size()));
    eleve.uuid = optionnel(lu.uuid);
    eleve.salleUuid = optionnel(salle);
    eleve.lieuxNaissance = autre(lieuxNaissance);
    eleve.adresse = autre(adresse);
    eleve.nomPere = autre(nomPere);
    eleve.nomMere = autre(nomMere);
    eleve.nomTuteur = autre(nomTuteur);
    eleve.telephone1 = autre(telephone1);
    eleve.telephone2 = autre(telephone2);
    eleve.emailTuteur = autre(emailTuteur);
    eleve.matriculeEpst = optionnel(cherche(matriculeEpst));
    const Contexte& contexte = m_donnees->contexte;
    eleve.ecoleUuid = contexte.ecoleUuid;
    eleve.anneeUuid = contexte.anneeUuid;
    eleve.sectionUuid = contexte.sectionUuid;
    eleve.classeUuid = contexte.classeUuid;
    eleve.salleNom = optionnel(cherche(salleNom));
    eleve.conduiteScore = static_cast<qint32>(100 - lu.retranches);
    return eleve;
}

std::optional<EleveItem> ListeEleves::parUuid(const QString& cherche) const
{
    // Compared as held: the uuid's tag says its length, so equal bytes are an equal uuid.
    const std::string texte = cherche.toStdString();
    std::string wanted;
    ajouterUuid(wanted, std::string_view(texte));
    qsizetype index = 0;
    for (const Morceau& morceau : m_donnees->morceaux) {
        const char* const end = morceau.octets.data() + morceau.octets.size();
        for (std::size_t position = 0; position < morceau.size(); ++position, ++index) {
            // The uuid comes after two numbers: no need to read the rest.
            const char* at = morceau.octets.data() + morceau.debuts[position];
            lireNombre(at);
            lireNombre(at);
            if (static_cast<std::size_t>(end - at) >= wanted.size() && std::string_view(at, wanted.size()) == wanted)
                return this->at(index);
        }
    }
    return std::nullopt;
}

std::size_t ListeEleves::octetsCherches(const QList<qsizetype>* parmi) const
{
    if (!parmi) {
        std::size_t octets = 0;
        for (const Morceau& morceau : m_donnees->morceaux)
            octets += morceau.cles.size();
        return octets;
    }
    std::size_t octets = 0;
    for (const qsizetype index : *parmi) {
        const auto [morceau, position] = m_donnees->trouver(index);
        const std::size_t fin = position + 1 < morceau->size() ? morceau->debutsCles[position + 1] : morceau->cles.size();
        octets += fin - morceau->debutsCles[position];
    }
    return octets;
}

std::string ListeEleves::cle(const QString& recherche)
{
    return FoldedText::of(recherche.trimmed()).toStdString();
}

QList<qsizetype> ListeEleves::filtrer(const QString& recherche) const
{
    return *filtrerCle(cle(recherche), nullptr, nullptr);
}

std::optional<QList<qsizetype>> ListeEleves::filtrerCle(std::string_view needle, const QList<qsizetype>* parmi,
                                                        const std::atomic<bool>* arret) const
{
    const auto arrete = [arret] { return arret && arret->load(std::memory_order_relaxed); };
    if (needle.empty()) {
        if (parmi)
            return *parmi;
        QList<qsizetype> kept(m_donnees->total);
        std::iota(kept.begin(), kept.end(), 0);
        return kept;
    }
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    // Positions as 32 bits while the slices are gathered: a list of students never holds 4 billion.
    using Positions = std::vector<std::uint32_t>;
    // Only the students of an earlier, shorter search can hold this one.
    const auto parmiTranche = [&](const Tranche& tranche) {
        Positions kept;
        for (std::size_t i = tranche.debut; i < tranche.fin; ++i) {
            const auto [morceau, position] = m_donnees->trouver(parmi->at(static_cast<qsizetype>(i)));
            const char* const begin = morceau->cles.data() + morceau->debutsCles[position];
            const char* const end = position + 1 < morceau->size() ? morceau->cles.data() + morceau->debutsCles[position + 1]
                                                                   : morceau->cles.data() + morceau->cles.size();
            if (std::search(begin, end, searcher) != end)
                kept.push_back(static_cast<std::uint32_t>(parmi->at(static_cast<qsizetype>(i))));
        }
        return kept;
    };
    const auto morceauxTranche = [&](const Tranche& tranche) {
        Positions kept;
        for (std::size_t piece = tranche.debut; piece < tranche.fin && !arrete(); ++piece) {
            const Morceau& morceau = m_donnees->morceaux[piece];
            const char* const begin = morceau.cles.data();
            const char* const end = begin + morceau.cles.size();
            const auto debuts = morceau.debutsCles.begin();
            const auto fin = morceau.debutsCles.end();
            auto suivant = debuts + 1;  // the start of the text after the one the scan is in
            const char* from = begin;
            // One scan over the whole piece; a match moves on to the next student's text.
            for (;;) {
                const char* found = std::search(from, end, searcher);
                if (found == end)
                    break;
                const auto offset = static_cast<std::uint32_t>(found - begin);
                // Most matches are in the text the scan is in, or the next: a search only beyond.
                if (suivant != fin && *suivant <= offset)
                    suivant = suivant + 1 != fin && suivant[1] > offset ? suivant + 1 : std::upper_bound(suivant, fin, offset);
                const auto position = static_cast<std::size_t>(suivant - debuts) - 1;
                kept.push_back(static_cast<std::uint32_t>(m_donnees->premiers[piece] + static_cast<qsizetype>(position)));
                if (suivant == fin)
                    break;
                from = begin + *suivant++;
            }
        }
        return kept;
    };
    // Slices of the list, scanned side by side on the thread pool (the calling thread among them).
    const std::size_t total = parmi ? static_cast<std::size_t>(parmi->size()) : m_donnees->morceaux.size();
    // Pieces may be of any size: a slice takes whole ones up to its count of students.
    const auto eleves = [&](std::size_t i) { return parmi ? 1 : m_donnees->morceaux[i].size(); };
    std::vector<Tranche> tranches;
    for (std::size_t debut = 0; debut < total;) {
        std::size_t fin = debut;
        for (std::size_t compte = 0; fin < total && compte < kTrancheEleves;)
            compte += eleves(fin++);
        tranches.push_back({debut, fin});
        debut = fin;
    }
    const auto scanner = [&](const Tranche& tranche) { return parmi ? parmiTranche(tranche) : morceauxTranche(tranche); };
    std::vector<Positions> parts;
    if (tranches.size() == 1)
        parts.push_back(scanner(tranches.front()));
    else if (tranches.size() > 1)
        parts = QtConcurrent::blockingMapped<std::vector<Positions>>(tranches, scanner);
    if (arrete())
        return std::nullopt;
    std::size_t count = 0;
    for (const Positions& part : parts)
        count += part.size();
    QList<qsizetype> kept;
    kept.reserve(static_cast<qsizetype>(count));
    for (Positions& part : parts) {
        for (const std::uint32_t position : part)
            kept.append(position);
        Positions().swap(part);
    }
    return kept;
}
