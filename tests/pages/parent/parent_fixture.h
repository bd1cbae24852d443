/*
 * Inline helpers that write the rows a parent's pages read, straight into the store through
 * StoreSql, so the store has to be initialized before the first call. Rows are tied together by
 * plain uuid strings: the caller passes the same school, child, year and class uuids to several
 * helpers, and the remaining uuids are derived from those or from nextId(). Parameters typed
 * QVariant accept a null, so that a test can store a missing name, amount, date or set of marks.
 */
#pragma once

#include "support/store_sql.h"

#include <QString>
#include <QVariant>

// Rows of a parent's world in the store: his schools, his children there, their enrolments,
// payments, messages and evaluations (tests only).
namespace ParentFixture {

// The user that addMe() inserts and that the assignments written by addEnfant() name; the two must
// keep the same uuid for the children to belong to the local user.
inline const QString kMe = QStringLiteral("u-moi");

// One counter serves the tables filled here and runs on for the whole process, so ids do not
// restart between tests. Tests should not expect a given id from it.
inline int nextId()
{
    static int id = 0;
    return ++id;
}

inline void addMe()
{
    StoreSql::execute("INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, telephone, type_utilisateur) "
                      "VALUES (?, 1, 0, 'Moi', '0612345678', 1)",
                      {kMe});
}

inline void addEcole(const QString& uuid, const QString& nom)
{
    StoreSql::execute("INSERT INTO dorvel_ecole (uuid, id, sync, nom) VALUES (?, ?, 0, ?)", {uuid, nextId(), nom});
}

// The uuid and label may be null, while the school is a plain string; a year without a school has
// to be inserted with direct SQL.
inline void addAnnee(const QVariant& uuid, const QVariant& annee, const QString& ecole)
{
    StoreSql::execute("INSERT INTO dorvel_annee_scolaire (uuid, id, sync, ecole_uuid, annee) VALUES (?, ?, 0, ?, ?)",
                      {uuid, nextId(), ecole, annee});
}

// The child and the local user's assignment naming him in the school.
inline void addEnfant(const QString& ecole, const QString& eleve, const QVariant& nom, const QVariant& postnom,
                      const QVariant& prenom, const QVariant& sexe = QStringLiteral("M"),
                      const QVariant& photo = QVariant(), const QString& role = QStringLiteral("Parent"))
{
    StoreSql::execute("INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe, photo) "
                      "VALUES (?, ?, 0, ?, ?, ?, ?, ?)",
                      {eleve, nextId(), nom, postnom, prenom, sexe, photo});
    // The role row gets its own uuid per role and child, "d-Parentel-1" for a Parent of el-1, so
    // that two children of one parent do not collide on it.
    const QString droit = QStringLiteral("d-") + role + eleve;
    StoreSql::execute("INSERT INTO dorvel_droit (uuid, id, nom) VALUES (?, ?, ?)", {droit, nextId(), role});
    // The child's uuid goes into the code column, which is what links this assignment to him; the
    // other columns name just the user, the school and the role.
    StoreSql::execute("INSERT INTO dorvel_affectation (uuid, id, sync, utilisateur_uuid, ecole_uuid, droit_uuid, "
                      "date_affectation, code) VALUES (?, ?, 0, ?, ?, ?, '2024-01-01', ?)",
                      {QStringLiteral("a-") + eleve, nextId(), kMe, ecole, droit, eleve});
}

inline void enrol(const QString& ecole, const QString& eleve, const QString& annee, const QString& classe,
                  const QString& classeNom)
{
    // Several children may be enrolled in one class: a class already stored is left as it is, with
    // the name it was first given.
    StoreSql::execute("INSERT OR IGNORE INTO dorvel_classe (uuid, id, sync, nom) VALUES (?, ?, 0, ?)",
                      {classe, nextId(), classeNom});
    // The list is evaluated from left to right, so the uuid takes one number and the id the next,
    // for example esa-7 with id 8.
    StoreSql::execute("INSERT INTO dorvel_eleve_salle_annee (uuid, id, sync, eleve_uuid, annee_scolaire_uuid, "
                      "ecole_uuid, classe_uuid) VALUES (?, ?, 0, ?, ?, ?, ?)",
                      {QStringLiteral("esa-%1").arg(nextId()), nextId(), eleve, annee, ecole, classe});
}

inline void addPaiement(const QString& eleve, const QString& annee, const QVariant& frais, const QVariant& montant,
                        const QVariant& date, const QVariant& observation = QVariant())
{
    StoreSql::execute("INSERT INTO dorvel_paiement (uuid, id, sync, eleve_uuid, frais_uuid, annee_scolaire_uuid, "
                      "montant, date_paiement, observation) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?)",
                      {QStringLiteral("p-%1").arg(nextId()), nextId(), eleve, frais, annee, montant, date, observation});
}

// The child's uuid is stored in niveau_uuid. Without the last two arguments the message has no
// year and takes off 0 points.
inline void addMessage(const QString& eleve, const QVariant& objet, const QVariant& message, const QVariant& date,
                       const QVariant& annee = QVariant(), const QVariant& points = 0)
{
    StoreSql::execute("INSERT INTO dorvel_message (uuid, id, sync, objet, message, date_message, niveau_uuid, "
                      "annee_scolaire_uuid, point_retrancher) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?)",
                      {QStringLiteral("m-%1").arg(nextId()), nextId(), objet, message, date, eleve, annee, points});
}

// One evaluation of a course of the class in the year, with its marks as stored JSON.
inline void addEvaluation(const QString& uuid, const QString& annee, const QString& classe, const QString& matiere,
                          const QVariant& maximum, const QVariant& date, const QVariant& cotes,
                          const QVariant& typeNom = QVariant())
{
    // Each evaluation gets a course of its own, "c-ev-1" for ev-1. The evaluation row has no class
    // column, so the course row written here is its link to the class.
    const QString cours = QStringLiteral("c-") + uuid;
    StoreSql::execute("INSERT INTO dorvel_cours_classe (uuid, id, sync, cours_uuid, classe_uuid, annee_scolaire_uuid) "
                      "VALUES (?, ?, 0, ?, ?, ?)",
                      {QStringLiteral("cc-") + uuid, nextId(), cours, classe, annee});
    // Stays null without a type name, which stores an evaluation with no type at all instead of
    // one whose type has no name.
    QVariant type;
    if (!typeNom.isNull()) {
        type = QStringLiteral("t-") + uuid;
        StoreSql::execute("INSERT INTO dorvel_type_evaluation (uuid, id, sync, nom) VALUES (?, ?, 0, ?)",
                          {type, nextId(), typeNom});
    }
    StoreSql::execute("INSERT INTO dorvel_evaluation (uuid, id, sync, type_evaluation_uuid, cours_uuid, "
                      "annee_scolaire_uuid, date_evaluation, maximum, matiere) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?)",
                      {uuid, nextId(), type, cours, annee, date, maximum, matiere});
    // Null marks write no row, which differs from a row whose JSON is unreadable or lacks the
    // child; tests use both.
    if (!cotes.isNull())
        StoreSql::execute("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES (?, ?, 0, ?, ?)",
                          {QStringLiteral("co-") + uuid, nextId(), uuid, cotes});
}

} // namespace ParentFixture
