#pragma once

#include "database/packed_rows.h"
#include "mocks/eleve_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The students of the school page's filters, held compactly: each student's values once, as
// UTF-8, in pieces as the store reads them, with the folded text its search looks in. A class of
// hundreds of thousands costs about the size of its rows; a student is made into an EleveItem
// only when a card or the record needs it. Copies share the students, which are only added
// before the list is shared.
class ListeEleves {
public:
    // The filters the students were read for, which every student carries.
    struct Contexte {
        QString ecoleUuid;
        std::optional<QString> anneeUuid;
        std::optional<QString> sectionUuid;
        std::optional<QString> classeUuid;
    };

    ListeEleves();
    explicit ListeEleves(Contexte contexte);

    // A piece of the store's students rows (the columns of its students query).
    void ajouter(const QStringList& colonnes, const PackedRows& lignes);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    EleveItem at(qsizetype index) const;
    EleveItem first() const { return at(0); }
    std::optional<EleveItem> parUuid(const QString& uuid) const;
    // The positions, in order, of the students whose search text holds the search, compared
    // without regard to accents or case, blanks around it ignored; every position for a blank one.
    QList<qsizetype> filtrer(const QString& recherche) const;
    // Whether both are the same list (not merely equal students).
    bool memeListe(const ListeEleves& other) const { return m_donnees == other.m_donnees; }

private:
    struct Morceau;
    struct Donnees;

    std::shared_ptr<Donnees> m_donnees;
};
