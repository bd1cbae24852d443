// The school page's compact student list: what a store row gives back as a student, and the
// search that folds accents and case.

#include "pages/school/liste_eleves.h"
#include "sqlite/packed_rows.h"

#include <QTest>

#include <atomic>
#include <optional>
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

    // The searched values are held folded: each comes back exactly as the store gave it, whatever
    // its case and accents; a uuid held in 16 bytes reads back as its text; class names and rooms
    // held once a piece stay each student's own.
    void valuesHeldFoldedComeBackAsTheyWere()
    {
        const QStringList colonnes{QStringLiteral("uuid"),       QStringLiteral("nom"),          QStringLiteral("postnom"),
                                   QStringLiteral("prenom"),     QStringLiteral("classe_nom"),   QStringLiteral("salle_uuid"),
                                   QStringLiteral("salle_nom"),  QStringLiteral("matricule_epst"),
                                   QStringLiteral("total_points_retranches")};
        struct Eleve {
            const char* uuid;
            const char* nom;
            const char* postnom;
            const char* prenom;
            const char* classe;
            const char* salle;
            const char* salleNom;
            const char* matricule;
            qint64 retranches;
        };
        const QList<Eleve> eleves{
            {"0a1b2c3d-4e5f-6789-abcd-ef0123456789", "Kabila", "MBUYI", "amani", "6e A", "r-1", "12 A", "EPST-0001", 0},
            {"0A1B2C3D-4E5F-6789-ABCD-EF0123456789", "McDonald", "Élodie", "GRÂCE", "6e A", nullptr, nullptr, "x", -40},
            {"0a1b2c3d-4e5f-6789-abcd-ef012345678", "ñusta", "İlker", "ß", "6e B", "r-2", "Salle 3", nullptr, 250},
            {"", "K", "k", "", "6e A", "r-1", "12 A", "", 7}};
        PackedRows rows;
        for (const Eleve& eleve : eleves) {
            rows.startRow();
            for (const char* value : {eleve.uuid, eleve.nom, eleve.postnom, eleve.prenom, eleve.classe, eleve.salle,
                                      eleve.salleNom, eleve.matricule}) {
                if (value)
                    rows.appendText(value);
                else
                    rows.appendNull();
            }
            rows.appendInteger(eleve.retranches);
        }
        ListeEleves liste;
        liste.ajouter(colonnes, rows);
        QCOMPARE(liste.size(), eleves.size());
        const auto optionnel = [](const char* value) {
            return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
        };
        for (qsizetype i = 0; i < eleves.size(); ++i) {
            const Eleve& attendu = eleves[i];
            const EleveItem eleve = liste.at(i);
            QCOMPARE(eleve.uuid, optionnel(attendu.uuid));
            QCOMPARE(eleve.nom, QString::fromUtf8(attendu.nom));
            QCOMPARE(eleve.postnom, QString::fromUtf8(attendu.postnom));
            QCOMPARE(eleve.prenom, QString::fromUtf8(attendu.prenom));
            QCOMPARE(eleve.classeNom, QString::fromUtf8(attendu.classe));
            QCOMPARE(eleve.salleUuid, optionnel(attendu.salle));
            QCOMPARE(eleve.salleNom, optionnel(attendu.salleNom));
            QCOMPARE(eleve.matriculeEpst, optionnel(attendu.matricule));
            QCOMPARE(eleve.conduiteScore, static_cast<int>(100 - attendu.retranches));
            QCOMPARE(eleve.dateNaissance, QStringLiteral("Date inconnue"));
        }
        QCOMPARE(liste.parUuid(QStringLiteral("0a1b2c3d-4e5f-6789-abcd-ef0123456789"))->nom, QStringLiteral("Kabila"));
        QCOMPARE(liste.parUuid(QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF0123456789"))->nom, QStringLiteral("McDonald"));
        QVERIFY(!liste.parUuid(QStringLiteral("0a1b2c3d-4e5f-6789-abcd-ef0123456788")));
        QCOMPARE(liste.filtrer(QStringLiteral("elodie grace")), QList<qsizetype>{1});
        QCOMPARE(liste.filtrer(QStringLiteral("mbuyi")), QList<qsizetype>{0});
        QCOMPARE(liste.filtrer(QStringLiteral("salle 3")), QList<qsizetype>{2});
        QCOMPARE(liste.filtrer(QStringLiteral("12 a")), (QList<qsizetype>{0, 3}));
    }

    // A card's preview holds each text only as far as a bounded start, cut at a whole character
    // whatever its width in UTF-8, and that start is the whole text's: a card of it shows what a
    // card of the whole student shows. Short texts come whole.
    void previewHoldsTheStartOfEachText_data()
    {
        QTest::addColumn<QString>("unite");
        QTest::newRow("ASCII, capital first") << QStringLiteral("a");
        QTest::newRow("two bytes") << QStringLiteral("é");
        QTest::newRow("three bytes") << QStringLiteral("€");
        QTest::newRow("four bytes") << QStringLiteral("😀");
        QTest::newRow("mixed, written otherwise than folded") << QStringLiteral("aÉ€😀");
    }

    void previewHoldsTheStartOfEachText()
    {
        QFETCH(QString, unite);
        constexpr qsizetype kMontres = 400;
        // Fifty times the preview's bound is as long as any longer text for the cut; the folding
        // of a longer one only costs time (Qt decomposes accented letters in quadratic time).
        QString longue = QStringLiteral("Z");
        while (longue.size() < 50 * kMontres)
            longue += unite;
        const QStringList colonnes{QStringLiteral("nom"), QStringLiteral("postnom"), QStringLiteral("prenom"),
                                   QStringLiteral("adresse"), QStringLiteral("salle_nom")};
        PackedRows rows;
        rows.startRow();
        for (const QString& value : {longue, QStringLiteral("Po"), longue, longue, QStringLiteral("12 A")}) {
            const QByteArray utf8 = value.toUtf8();
            rows.appendText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        }
        ListeEleves liste;
        liste.ajouter(colonnes, rows);

        const EleveItem entier = liste.at(0);
        const EleveItem apercu = liste.apercu(0, kMontres);
        QCOMPARE(entier.nom, longue);
        QVERIFY(apercu.nom.size() >= kMontres);
        QVERIFY(apercu.nom.size() <= 3 * kMontres + 3);
        QVERIFY(longue.startsWith(apercu.nom));
        QVERIFY(!apercu.nom.isEmpty() && !apercu.nom.back().isHighSurrogate());
        QCOMPARE(apercu.prenom, apercu.nom);
        QVERIFY(apercu.adresse && apercu.adresse->size() <= 3 * kMontres + 3 && longue.startsWith(*apercu.adresse));
        QCOMPARE(apercu.postnom, QStringLiteral("Po"));
        QCOMPARE(apercu.salleNom, std::optional<QString>(QStringLiteral("12 A")));
        QCOMPARE(apercu.initiales(), entier.initiales());
        QCOMPARE(apercu.nomComplet().left(kMontres), entier.nomComplet().left(kMontres));
        // The whole text is still searched, to its very end.
        QCOMPARE(liste.filtrer(unite + QStringLiteral(" po")), QList<qsizetype>{0});
    }

    // A longer search looks only among the students of a shorter one and finds the same; a raised
    // stop ends a scan with no answer.
    void searchNarrowsAndStops()
    {
        PackedRows rows;
        for (int i = 0; i < 5000; ++i) {
            rows.startRow();
            const QByteArray nom = QStringLiteral("Nom%1 Éa").arg(i).toUtf8();
            rows.appendText(std::string_view(nom.constData(), static_cast<std::size_t>(nom.size())));
        }
        ListeEleves liste;
        liste.ajouter({QStringLiteral("nom")}, rows);
        const QList<qsizetype> nom9 = liste.filtrer(QStringLiteral("nom9"));
        QCOMPARE(nom9.size(), 1 + 10 + 100);
        for (const QString& plus : {QStringLiteral("nom99"), QStringLiteral("nom9 ea"), QStringLiteral("nom95"),
                                    QStringLiteral("nom9")}) {
            const std::string cle = ListeEleves::cle(plus);
            QCOMPARE(liste.filtrerCle(cle, &nom9, nullptr), std::optional<QList<qsizetype>>(liste.filtrer(plus)));
        }
        QCOMPARE(liste.filtrerCle(ListeEleves::cle(QStringLiteral("  ")), &nom9, nullptr), std::optional(nom9));
        const std::atomic<bool> arret(true);
        QVERIFY(!liste.filtrerCle("nom", nullptr, &arret));
        QVERIFY(!liste.filtrerCle("nom99", &nom9, &arret));
    }
};

QTEST_GUILESS_MAIN(TestListeEleves)
#include "test_liste_eleves.moc"
