/*
 * Pins the fixed lists offered for school statistics: their texts, their order, their counts, and
 * the look-ups that go from a province to its educational provinces and on to the sub-provinces.
 * Keys are compared exactly, so several checks pass a nearly right text and expect the fallback or
 * an empty list.
 */
#include "models/school_statistics_options.h"

#include <QSet>
#include <QTest>

using Options = SchoolStatisticsOptions;

class TestSchoolStatisticsOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valueListsKeepTheirExactTexts()
    {
        // The texts are compared letter by letter, with their uneven blanks and capitals, as in 1
        // er Trimestre beside 2 ème trimestre. Tidying a label in the options therefore fails
        // here.
        QCOMPARE(Options::schoolTypeOptions(),
                 QStringList({"Non Conventionné (NC)", "Catholique (ECCATH)", "Protestant (ECP)", "Kimbanguiste (ECK)",
                              "Islamique (ECI)", "Salutiste (ECS)", "Fraternité (ECF)", "Privée (EPR)",
                              "Autres (AEC)"}));
        QCOMPARE(Options::schoolYearOptions(), QStringList({"2025-2026", "2026-2027"}));
        QCOMPARE(Options::trimesterOptions(), QStringList({"1 er Trimestre", "2 ème trimestre", "3 ème Trimestre"}));
        QCOMPARE(Options::schoolLevelOptions(), QStringList({"Enseignement préscolaire (Maternelle)",
                                                             "Enseignement primaire", "Enseignement Sécondaire"}));
        QCOMPARE(Options::secondaryCycles(), QStringList({"Cycle d'Orientation", "Cycle des Humanités"}));
        // Too long to repeat, the list is pinned by its size and four of its entries; at(10) is
        // the eleventh, counting from zero. The loop below takes the addresses of this list and of
        // secondaryCycles(), so the latter must return a reference.
        const QStringList& humanites = Options::humanitiesOptions();
        QCOMPARE(humanites.size(), 34);
        QCOMPARE(humanites.first(), QStringLiteral("Agriculture Générale"));
        QCOMPARE(humanites.at(10), QStringLiteral("Hotesse d'Accueil"));
        QCOMPARE(humanites.at(18), QStringLiteral("Mécanique / Machines-Outils"));
        QCOMPARE(humanites.last(), QStringLiteral("Électronique"));
        // Every apostrophe of these lists is the plain one.
        for (const QStringList* list : {&humanites, &Options::secondaryCycles()})
            for (const QString& text : *list)
                QVERIFY2(!text.contains(QChar(0x2019)), qPrintable(text));
    }

    void classroomLabels_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("labels");
        // The four years are the answer for any level without a list of its own, the empty text
        // included.
        const QStringList quatre{"1 ère année", "2 ème année", "3 ème année", "4 ème année"};
        QTest::newRow("maternelle") << "Enseignement préscolaire (Maternelle)"
                                    << QStringList{"3 ans (1 ère année)", "4 ans (2 ème année)", "5 ans (3 ème année)"};
        QTest::newRow("primaire") << "Enseignement primaire"
                                  << QStringList{"1 ère année", "2 ème année", "3 ème année", "4 ème année",
                                                 "5 ème année", "6 ème année"};
        QTest::newRow("orientation") << "Cycle d'Orientation" << QStringList{"7 ère année", "8 ème année"};
        // One small letter is enough to miss the six years of primary school and get the four of
        // the fallback; a trailing blank in the next row does the same.
        QTest::newRow("small e") << "enseignement primaire" << quatre;
        QTest::newRow("trailing blank") << "Enseignement primaire " << quatre;
        // The curly apostrophe is not the plain one of the list, so this text misses the two years
        // of the orientation row and falls back to four.
        QTest::newRow("typographic apostrophe") << QStringLiteral("Cycle d’Orientation") << quatre;
        QTest::newRow("option") << "Latin-Grec" << quatre;
        // A genuine cycle, whose four years are the same as the fallback's; this row cannot tell
        // whether it was matched or not.
        QTest::newRow("humanites") << "Cycle des Humanités" << quatre;
        QTest::newRow("secondaire") << "Enseignement Sécondaire" << quatre;
        QTest::newRow("empty") << "" << quatre;
    }

    void classroomLabels()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, labels);
        QCOMPARE(Options::classroomLabelsForSchoolLevel(level), labels);
    }

    void provinceTreeHasItsCounts()
    {
        // The tree is walked down to its leaves. entries counts a sub-province each time it is
        // listed, while the set keeps each name once.
        int educational = 0;
        int entries = 0;
        QSet<QString> distinct;
        for (const Options::Province& province : Options::educationalProvincesByProvince()) {
            educational += province.educationalProvinces.size();
            for (const Options::EducationalProvince& entry : province.educationalProvinces) {
                entries += entry.subProvinces.size();
                for (const QString& name : entry.subProvinces)
                    distinct.insert(name);
            }
        }
        QCOMPARE(Options::provinces().size(), 26);
        QCOMPARE(educational, 59);
        QCOMPARE(entries, 260);
        // One less than the entries, because one name is listed twice: Businga, found under both
        // Nord-Ubangi 2 and Sud-Ubangi 2 in the look-ups below. A sub-province's name alone thus
        // does not tell its province.
        QCOMPARE(distinct.size(), 259);
    }

    void provinceLookupsAnswerInTreeOrder()
    {
        // The order is that of the tree and not the alphabet: Kinshasa comes first and Lualaba
        // last.
        QCOMPARE(Options::provinces().first(), QStringLiteral("Kinshasa"));
        QCOMPARE(Options::provinces().last(), QStringLiteral("Lualaba"));
        QVERIFY(Options::provinces().contains(QStringLiteral("Kasaï Central")));
        QVERIFY(Options::provinces().contains(QStringLiteral("Bas-Uele")));
        QCOMPARE(Options::educationalProvinces("Kinshasa"),
                 QStringList({"Funa", "Lukunga", "Mont-Amba", "Plateau", "Tshangu"}));
        // The province is written Bas-Uele and its educational province Bas-Uélé. The two
        // spellings are not interchangeable: the accented one, used as a province below, finds
        // nothing.
        QCOMPARE(Options::educationalProvinces("Bas-Uele"), QStringList({"Bas-Uélé"}));
        QCOMPARE(Options::educationalProvinces("Haut-Uele"), QStringList({"Haut-Uélé 1", "Haut-Uélé 2"}));
        QCOMPARE(Options::educationalProvinces("Haut-Lomami"), QStringList({"Haut-Lomami 1"}));
        QCOMPARE(Options::educationalProvinces("Bas-Uélé"), QStringList());
        QCOMPARE(Options::subProvinces("Mongala", "Mongala 2"), QStringList({"Bongandanga"}));
        QVERIFY(Options::subProvinces("Nord-Ubangi", "Nord-Ubangi 2").contains("Businga"));
        QVERIFY(Options::subProvinces("Sud-Ubangi", "Sud-Ubangi 2").contains("Businga"));
        // Both names must belong together. A province paired with another's educational province
        // gives an empty list, and so does an unknown province, even when Funa exists under
        // Kinshasa.
        QCOMPARE(Options::subProvinces("Kinshasa", "Kongo Central 1"), QStringList());
        QCOMPARE(Options::subProvinces("Nulle part", "Funa"), QStringList());
        QCOMPARE(Options::subProvinces("Kinshasa", "Tshangu").last(), QStringLiteral("Kipoko"));
    }
};

QTEST_GUILESS_MAIN(TestSchoolStatisticsOptions)
#include "test_school_statistics_options.moc"
