#pragma once

#include "models/eleve_item.h"
#include "sqlite/packed_rows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The students of the school page's filters, held compactly, in pieces as the store reads them.
// What the search looks in (names, birth date, sex, room, registration number) is held once, in
// its folded form, with what it takes to give back each value as it was; the other values as
// UTF-8; a uuid in 16 bytes. A student is made into an EleveItem only when a card or the record
// needs it. Copies share the students, which are only added before the list is shared; a shared
// list may be read from any thread.
class ListeEleves {
public:
    // The filters the students were read for, which every student carries.
    struct Contexte {
        QString ecoleUuid;
        std::optional<QString> anneeUuid;
        std::optional<QString> sectionUuid;
        std::optional<QString> classeUuid;
    };

    // A piece of students ready to add; made on any thread.
    struct Morceau {
        std::string octets;                // each student's header and values, one after the other
        std::vector<std::uint32_t> debuts; // where each student starts in octets
        std::string cles;                  // each student's folded search text, each followed by '\n'
        std::vector<std::uint32_t> debutsCles;
        // Class name and room uuid, the same for most students of a piece.
        std::vector<std::pair<std::string, std::optional<std::string>>> groupes;

        std::size_t size() const { return debuts.size(); }
    };

    ListeEleves();
    explicit ListeEleves(Contexte contexte);

    // A piece of the store's students rows (the columns of its students query).
    static Morceau preparer(const QStringList& colonnes, const PackedRows& lignes);
    void ajouter(Morceau morceau);
    void ajouter(const QStringList& colonnes, const PackedRows& lignes) { ajouter(preparer(colonnes, lignes)); }

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    EleveItem at(qsizetype index) const;
    // The student as a card shows it: each text only as far as its first caracteres UTF-16
    // units (at least), so that a long imported value is never decoded whole for a card.
    EleveItem apercu(qsizetype index, qsizetype caracteres) const;
    EleveItem first() const { return at(0); }
    std::optional<EleveItem> parUuid(const QString& uuid) const;

    // What a search looks for: the text folded, blanks around it ignored.
    static std::string cle(const QString& recherche);
    // The positions, in order, of the students whose search text holds the search, compared
    // without regard to accents or case, blanks around it ignored; every position for a blank one.
    QList<qsizetype> filtrer(const QString& recherche) const;
    // The same for a key (see cle), among the given positions (in order) or all; none when
    // arret was raised before the scan ended.
    std::optional<QList<qsizetype>> filtrerCle(std::string_view cle, const QList<qsizetype>* parmi,
                                               const std::atomic<bool>* arret) const;
    // The bytes of search text a search looks through: among the given positions, or all.
    std::size_t octetsCherches(const QList<qsizetype>* parmi) const;
    // Whether both are the same list (not merely equal students).
    bool memeListe(const ListeEleves& other) const { return m_donnees == other.m_donnees; }

private:
    struct Donnees;

    EleveItem eleveLu(qsizetype index, std::size_t limite) const;

    std::shared_ptr<Donnees> m_donnees;
};
