/*
 * Checks the small texts and readings derived from records: initials, full names, course codes,
 * role labels and the sex read from a list. Most checks are table-driven: a function ending in
 * _data fills the rows, and Qt Test runs its namesake once for each of them. No store, server or
 * window is involved.
 */
#include "models/cours_item.h"
#include "models/eleve_item.h"
#include "models/eleve_resume.h"
#include "models/role_utilisateur.h"
#include "models/sexe_eleve.h"

#include <QTest>

class TestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eleveNames_data()
    {
        // The column names are the link to eleveNames(): QFETCH and QTEST find their values by
        // these exact texts.
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("postnom");
        QTest::addColumn<QString>("prenom");
        QTest::addColumn<QString>("initiales");
        QTest::addColumn<QString>("nomComplet");
        QTest::newRow("full") << "Kabongo" << "Lunda" << "Ana" << "KL" << "Kabongo Lunda Ana";
        // An empty postnom adds no initial but keeps its separators, so two blanks stand between
        // nom and prenom. With all three empty, only the two blanks remain.
        QTest::newRow("no postnom") << "Kabongo" << "" << "Ana" << "K" << "Kabongo  Ana";
        QTest::newRow("no names") << "" << "" << "" << "" << "  ";
        QTest::newRow("accented") << "Élonga" << "Ñsele" << "" << "ÉÑ" << "Élonga Ñsele ";
    }

    void eleveNames()
    {
        QFETCH(QString, nom);
        QFETCH(QString, postnom);
        QFETCH(QString, prenom);
        EleveItem eleve;
        eleve.nom = nom;
        eleve.postnom = postnom;
        eleve.prenom = prenom;
        QTEST(eleve.initiales(), "initiales");
        QTEST(eleve.nomComplet(), "nomComplet");
    }

    void resumeIsTrimmed()
    {
        // Unlike EleveItem, the summary drops the blanks that empty parts leave: with only the
        // prenom Ana the name is Ana, with nothing before it.
        QCOMPARE((EleveResume{"u", "Kabongo", "Lunda", "", ""}).nomComplet(), QStringLiteral("Kabongo Lunda"));
        QCOMPARE((EleveResume{"u", "", "", "Ana", ""}).nomComplet(), QStringLiteral("Ana"));
    }

    void coursCode_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("code");
        // The code is the first two letters in capitals, or fewer if the name is shorter; accents
        // are kept, so éducation gives ÉD.
        QTest::newRow("long") << "Mathématiques" << "MA";
        QTest::newRow("one letter") << "x" << "X";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("accent") << "éducation civique" << "ÉD";
    }

    void coursCode()
    {
        QFETCH(QString, nom);
        CoursItem cours;
        cours.nom = nom;
        QTEST(cours.code(), "code");
    }

    void roleLabelsInOrder()
    {
        // Labels are gathered in the order of allRoles(), so moving a role fails the test just as
        // renaming one does.
        QStringList labels;
        for (RoleUtilisateur role : allRoles())
            labels << roleLabel(role);
        QCOMPARE(labels, QStringList({"Administrateur", "Enseignant", "Parent", "Tuteur", "Élève", "Caissier", "Préfet",
                                      "Inspecteur", "Directeur des études", "Directeur de discipline", "Promoteur"}));
    }

    // Lists exported by spreadsheet programs write the sex as a word, in any case, with or without
    // its accents: each is read by its meaning; anything not a girl's is a boy's.
    void sexReadByItsMeaning_data()
    {
        QTest::addColumn<QString>("sexe");
        QTest::addColumn<bool>("fille");
        for (const char* fille : {"F", "f", " F ", "Féminin", "FÉMININ", "feminin", "Féminine", "Fille", "fille",
                                  "FILLE", "Femme", "fém.", "F."})
            QTest::newRow(fille) << QString::fromUtf8(fille) << true;
        // Starting like a girl's word is not enough: Fi, FF and Filles et garçons all count as a
        // boy's, as do an empty text and blanks.
        for (const char* garcon : {"M", "m", "Masculin", "masculin", "Garçon", "GARCON", "Homme", "H", "", "   ", "Fi",
                                   "Femelle ?", "Filles et garçons", "FF"})
            QTest::newRow(garcon) << QString::fromUtf8(garcon) << false;
    }

    void sexReadByItsMeaning()
    {
        QFETCH(QString, sexe);
        QFETCH(bool, fille);
        QCOMPARE(SexeEleve::estFille(sexe), fille);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
