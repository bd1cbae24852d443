// The school page's compact student list: what a store row gives back as a student, and the
// search that folds accents and case.

#include "database/packed_rows.h"
#include "pages/school/liste_eleves.h"

#include <QTest>

#include <string>

namespace {

const QStringList kColonnes{QStringLiteral("uuid"),         QStringLiteral("nom"),          QStringLiteral("postnom"),
                            QStringLiteral("prenom"),       QStringLiteral("sexe"),         QStringLiteral("date_naissance"),
                            QStringLiteral("photo"),        QStringLiteral("telephone_1"),  QStringLiteral("salle_uuid"),
                            QStringLiteral("salle_nom"),    QStringLiteral("matricule_epst"),
                            QStringLiteral("total_points_retranches")};

} // namespace

class TestListeEleves : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Absent stays absent, empty stays empty, numbers read as text, bytes as bytes.
    void valuesComeBackAsTheStoreGaveThem()
    {
        PackedRows rows;
        rows.startRow();
        rows.appendText("u-1");
        rows.appendText("Ilunga");
        rows.appendNull();
        rows.appendText("");
        rows.appendText("F");
        rows.appendText("2012-03-07");
        rows.appendText(std::string_view("\x00\xff\x01", 3));
        rows.appendInteger(812345678);
        rows.appendNull();
        rows.appendNull();
        rows.appendText("");
        rows.appendInteger(7);
        rows.startRow();
        rows.appendText("u-2");
        rows.appendText(std::string(300000, 'x'));
        rows.appendText("Po");
        rows.appendText("Jean");
        rows.appendText("M");
        rows.appendNull();
        rows.appendNull();
        rows.appendReal(2.5);
        rows.appendText("r-1");
        rows.appendText("12 A");
        rows.appendNull();
        rows.appendReal(3.9);
        ListeEleves liste({QStringLiteral("e-1"), QStringLiteral("y-1"), std::nullopt, QStringLiteral("c-1")});
        liste.ajouter(kColonnes, rows);

        QCOMPARE(liste.size(), 2);
        const EleveItem first = liste.at(0);
        QCOMPARE(first.uuid, QStringLiteral("u-1"));
        QCOMPARE(first.nomComplet(), QStringLiteral("Ilunga  "));
        QCOMPARE(first.dateNaissance, QStringLiteral("07/03/2012"));
        QCOMPARE(first.photo, QByteArray("\x00\xff\x01", 3));
        QCOMPARE(first.telephone1, QStringLiteral("812345678"));
        QVERIFY(!first.salleUuid && !first.salleNom && !first.adresse);
        QCOMPARE(first.matriculeEpst, QString());
        QVERIFY(first.matriculeEpst.has_value());
        QCOMPARE(first.conduiteScore, 93);
        QCOMPARE(first.ecoleUuid, QStringLiteral("e-1"));
        QVERIFY(!first.sectionUuid);
        QCOMPARE(first.classeUuid, QStringLiteral("c-1"));
        // A columns the query lacks reads as none; the class name as empty.
        QCOMPARE(first.classeNom, QString());

        const EleveItem second = liste.at(1);
        QCOMPARE(second.nom.size(), 300000);
        QCOMPARE(second.dateNaissance, QStringLiteral("Date inconnue"));
        QVERIFY(!second.photo);
        QCOMPARE(second.telephone1, QStringLiteral("2.5"));
        QCOMPARE(second.salleNom, QStringLiteral("12 A"));
        QCOMPARE(second.conduiteScore, 97);
        QCOMPARE(liste.parUuid(QStringLiteral("u-2"))->salleUuid, QStringLiteral("r-1"));
        QVERIFY(!liste.parUuid(QStringLiteral("u-3")));
    }

    // The search looks through pieces as one list, in order, each student found once.
    void searchFoldsAndSpansPieces()
    {
        ListeEleves liste;
        const QList<QStringList> pieces{{QStringLiteral("Grâce"), QStringLiteral("Kabila")},
                                        {QStringLiteral("GRACE"), QStringLiteral("Ñusta"), QStringLiteral("graçe grace")}};
        for (const QStringList& names : pieces) {
            PackedRows rows;
            for (const QString& name : names) {
                rows.startRow();
                const QByteArray utf8 = name.toUtf8();
                rows.appendText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
            }
            liste.ajouter({QStringLiteral("nom")}, rows);
        }
        QCOMPARE(liste.size(), 5);
        QCOMPARE(liste.filtrer(QStringLiteral("grace")), (QList<qsizetype>{0, 2, 4}));
        QCOMPARE(liste.filtrer(QStringLiteral("nusta")), QList<qsizetype>{3});
        QCOMPARE(liste.filtrer(QStringLiteral("ÑUS")), QList<qsizetype>{3});
        // Blank: everyone. Beyond one student's text: no one (texts never run into each other).
        QCOMPARE(liste.filtrer(QStringLiteral("  ")), (QList<qsizetype>{0, 1, 2, 3, 4}));
        QCOMPARE(liste.filtrer(QStringLiteral("kabila grace")), QList<qsizetype>{});
        // Name, birth date, sex, room and registration number are searched, not the uuid.
        QCOMPARE(liste.filtrer(QStringLiteral("date inconnue")).size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestListeEleves)
#include "test_liste_eleves.moc"
