#include "store/app_database.h"
#include "store/format_error.h"
#include "support/store_sql.h"
#include "support/test_environment.h"
#include "support/wide_json.h"

#include <QTest>

#include <limits>

using StoreSql::execute;
using StoreSql::query;

namespace {

AppDatabase& store()
{
    return AppDatabase::instance();
}

// The marks numberedMembers names, read back as reals.
Cotes numberedMarks(int members)
{
    Cotes marks;
    for (int i = 0; i < members; ++i)
        marks.append({QStringLiteral("m%1").arg(i), double(i)});
    return marks;
}

// The warnings given while it lives.
class Warnings {
public:
    Warnings()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&Warnings::take);
    }
    ~Warnings() { qInstallMessageHandler(s_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static void take(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            s_lines << text;
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

qint64 count(const QString& table)
{
    return query("SELECT COUNT(*) AS n FROM " + table).first().integer("n").value_or(-1);
}

AppDatabase::NouvelleEvaluation evaluation(Cotes cotes, double maximum = 20)
{
    return {.anneeScolaireUuid = "a1", .cotes = cotes, .coursUuid = "math", .date = "07/10/2024",
            .matiere = "Fractions", .maximum = maximum, .typeEvaluationUuid = "t1"};
}

} // namespace

class TestEvaluations : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void marksTextKeepsTheOrderAndTheRealForm()
    {
        const Cotes cotes{{"zeta", 12.0}, {"alpha", std::nullopt}, {"Mbuyi Kasongo Élie", 7.5}, {"beta", 0.1}};
        const QString uuid = await(store().insertEvaluation(evaluation(cotes)));
        const SqlRows marks = query("SELECT cotes, sync, id FROM dorvel_cote WHERE evaluation_uuid = ?", {uuid});
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().value("cotes").toString().toUtf8(),
                 QByteArray(R"({"zeta":12.0,"alpha":null,"Mbuyi Kasongo Élie":7.5,"beta":0.1})"));
        QCOMPARE(marks.first().integer("sync"), 0);
        QCOMPARE(await(store().getCotesByEvaluation(uuid)), cotes);

        const SqlRow row = query("SELECT * FROM dorvel_evaluation WHERE uuid = ?", {uuid}).first();
        QCOMPARE(row.text("date_evaluation"), QStringLiteral("2024-10-07"));
        QCOMPARE(row.real("maximum"), 20.0);
        QVERIFY(row.isNull("periode_uuid"));
    }

    void evaluationWithoutMarksHasNoMarksRow()
    {
        const QString uuid = await(store().insertEvaluation(evaluation({})));
        QCOMPARE(count("dorvel_cote"), 0);
        QVERIFY(await(store().getCotesByEvaluation(uuid)).isEmpty());
    }

    // A text that is no map of marks gives none, and a member that is no mark reads as no mark:
    // nothing else of the evaluation is lost.
    void storedMarksTextsReadBack_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<Cotes>("expected");
        QTest::newRow("integers become reals") << QVariant(R"({"b":12,"a":null})") << Cotes{{"b", 12.0}, {"a", std::nullopt}};
        QTest::newRow("NULL column") << QVariant() << Cotes{};
        QTest::newRow("JSON null") << QVariant("null") << Cotes{};
        QTest::newRow("not JSON") << QVariant("{oops") << Cotes{};
        QTest::newRow("not an object") << QVariant("[1, 2]") << Cotes{};
        QTest::newRow("a text mark") << QVariant(R"({"a":"12","b":7})") << Cotes{{"a", std::nullopt}, {"b", 7.0}};
        QTest::newRow("another client's value") << QVariant(R"({"a":{"sur":[20,true]},"b":7.5})")
                                                << Cotes{{"a", std::nullopt}, {"b", 7.5}};
        QTest::newRow("a repeated pupil") << QVariant(R"({"a":1,"b":2,"a":3})") << Cotes{{"a", 3.0}, {"b", 2.0}};
        QTest::newRow("as wide as an evaluation may be")
            << QVariant(QString::fromLatin1("{" + numberedMembers(10000) + "}")) << numberedMarks(10000);
        QTest::newRow("wider than an evaluation may be")
            << QVariant(QString::fromLatin1("{" + numberedMembers(10001) + "}")) << Cotes{};
    }

    void storedMarksTextsReadBack()
    {
        QFETCH(QVariant, text);
        QFETCH(Cotes, expected);
        execute("INSERT INTO dorvel_cote (uuid, id, evaluation_uuid, cotes) VALUES ('c1', 1, 'ev1', ?)", {text});
        QCOMPARE(await(store().getCotesByEvaluation("ev1")), expected);
    }

    // One row holding a value that is no mark, another that is no JSON: the other marks are read
    // (the value hiding none of them),
    // a new one is saved into the first row that reads, the value kept as received, and each
    // row is said once in the log.
    void anUnreadableMarksRowHarmsNothingElse()
    {
        execute(R"(INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES
                   ('c0', 1, 4, 'ev1', 'pas du JSON'), ('c1', 2, 5, 'ev1', '{"a":{"sur":20},"b":12}'),
                   ('c2', 3, 6, 'ev1', '{"a":9.0,"c":11.0}'))");
        const Warnings warnings;
        QCOMPARE(await(store().getCotesByEvaluation("ev1")), Cotes({{"a", 9.0}, {"b", 12.0}, {"c", 11.0}}));
        QCOMPARE(warnings.lines().size(), 2);
        QVERIFY2(warnings.lines().at(0).contains("« c0 » ignorées"), qPrintable(warnings.lines().join('\n')));
        QVERIFY2(warnings.lines().at(1).contains("« c1 » : 1 valeur(s) ni nombre ni null"), qPrintable(warnings.lines().at(1)));

        await(store().updateEvaluation({.cotes = {{"d", 8.0}}, .evaluationUuid = "ev1"}));
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid = 'c0'").first().text("cotes"), QStringLiteral("pas du JSON"));
        QCOMPARE(query("SELECT cotes, sync FROM dorvel_cote WHERE uuid = 'c1'").first().text("cotes"),
                 QStringLiteral(R"({"a":{"sur":20},"b":12.0,"d":8.0})"));
        QCOMPARE(query("SELECT sync FROM dorvel_cote WHERE uuid = 'c1'").first().integer("sync"), -5);
        QCOMPARE(await(store().getCotesByEvaluation("ev1")),
                 Cotes({{"a", 9.0}, {"b", 12.0}, {"d", 8.0}, {"c", 11.0}}));
        // c1 holds a new text: said once more, c0 not again.
        QCOMPARE(warnings.lines().size(), 3);

        // A mark given to the pupil replaces the value.
        await(store().updateEvaluation({.cotes = {{"a", 10.0}}, .evaluationUuid = "ev1"}));
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid = 'c1'").first().text("cotes"),
                 QStringLiteral(R"({"a":10.0,"b":12.0,"d":8.0})"));
    }

    // Without a row that reads, a change goes into a new row: the one there is kept as it is.
    void aChangeBesideOnlyUnreadableRowsGoesIntoANewOne()
    {
        execute(R"(INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES ('c1', 1, 5, 'ev1', '[1]'))");
        await(store().updateEvaluation({.cotes = {{"a", 8.0}}, .evaluationUuid = "ev1"}));
        QCOMPARE(query("SELECT cotes, sync FROM dorvel_cote WHERE uuid = 'c1'").first().integer("sync"), 5);
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid <> 'c1'").first().text("cotes"), QStringLiteral(R"({"a":8.0})"));
        QCOMPARE(await(store().getCotesByEvaluation("ev1")), Cotes({{"a", 8.0}}));
    }

    // More pupils than an evaluation may hold are refused before any write, a new evaluation's
    // as an existing one's.
    void marksWiderThanAnEvaluationMayBeAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, await(store().insertEvaluation(evaluation(numberedMarks(10001)))));
        QCOMPARE(count("dorvel_evaluation"), 0);
        QCOMPARE(count("dorvel_cote"), 0);

        const QString uuid = await(store().insertEvaluation(evaluation(numberedMarks(10000))));
        QVERIFY_THROWS_EXCEPTION(FormatError, await(store().updateEvaluation({.cotes = {{"another", 3.0}}, .evaluationUuid = uuid,
                                                                                .matiere = "Changée"})));
        QCOMPARE(query("SELECT matiere FROM dorvel_evaluation").first().text("matiere"), QStringLiteral("Fractions"));
        QCOMPARE(await(store().getCotesByEvaluation(uuid)), numberedMarks(10000));
        await(store().updateEvaluation({.cotes = {{"m3", 4.5}}, .evaluationUuid = uuid}));
        QCOMPARE(await(store().getCotesByEvaluation(uuid)).at(3), (QPair<QString, std::optional<double>>("m3", 4.5)));
    }

    void nonFiniteNumbersAreRefusedBeforeAnyWrite_data()
    {
        QTest::addColumn<Cotes>("cotes");
        QTest::addColumn<double>("maximum");
        QTest::newRow("NaN mark") << Cotes{{"a", 10.0}, {"b", std::numeric_limits<double>::quiet_NaN()}} << 20.0;
        QTest::newRow("infinite mark") << Cotes{{"a", std::numeric_limits<double>::infinity()}} << 20.0;
        QTest::newRow("infinite maximum") << Cotes{{"a", 10.0}} << std::numeric_limits<double>::infinity();
    }

    void nonFiniteNumbersAreRefusedBeforeAnyWrite()
    {
        QFETCH(Cotes, cotes);
        QFETCH(double, maximum);
        QVERIFY_THROWS_EXCEPTION(FormatError, await(store().insertEvaluation(evaluation(cotes, maximum))));
        QCOMPARE(count("dorvel_evaluation"), 0);
        QCOMPARE(count("dorvel_cote"), 0);

        const QString uuid = await(store().insertEvaluation(evaluation({{"a", 10.0}})));
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 await(store().updateEvaluation({.cotes = cotes, .evaluationUuid = uuid,
                                                                 .matiere = "Changée", .maximum = maximum})));
        QCOMPARE(query("SELECT matiere FROM dorvel_evaluation").first().text("matiere"), QStringLiteral("Fractions"));
        QCOMPARE(await(store().getCotesByEvaluation(uuid)), Cotes({{"a", 10.0}}));
    }

    void updateRewritesAndMarksTheEvaluationAndItsMarks()
    {
        const QString uuid = await(store().insertEvaluation(evaluation({{"a", 10.0}})));
        execute("UPDATE dorvel_evaluation SET sync = 6, periode_uuid = 'p1'");
        execute("UPDATE dorvel_cote SET sync = 9");
        await(store().updateEvaluation(
            {.cotes = {{"b", 14.0}, {"a", 11.0}}, .evaluationUuid = uuid, .matiere = "Angles", .maximum = 40}));
        const SqlRow row = query("SELECT * FROM dorvel_evaluation").first();
        QCOMPARE(row.text("matiere"), QStringLiteral("Angles"));
        QCOMPARE(row.real("maximum"), 40.0);
        // Not given, the period keeps what the store holds.
        QCOMPARE(row.text("periode_uuid"), QStringLiteral("p1"));
        QCOMPARE(row.text("type_evaluation_uuid"), QStringLiteral("t1"));
        QCOMPARE(row.text("date_evaluation"), QStringLiteral("2024-10-07"));
        QCOMPARE(row.integer("sync"), -6);
        const SqlRow marks = query("SELECT cotes, sync FROM dorvel_cote").first();
        QCOMPARE(marks.text("cotes"), QStringLiteral(R"({"a":11.0,"b":14.0})"));
        QCOMPARE(marks.integer("sync"), -9);

        // No marks given: the stored ones stay untouched.
        await(store().updateEvaluation({.evaluationUuid = uuid, .matiere = "Angles", .maximum = 40}));
        QCOMPARE(query("SELECT cotes, sync FROM dorvel_cote").first().integer("sync"), -9);
        QCOMPARE(count("dorvel_cote"), 1);
    }

    // Another installation's marks, received after the form was filled, stay beside the ones
    // typed here; a field not given keeps the received value.
    void updateWritesOnlyTheMarksAndFieldsGiven()
    {
        const QString uuid = await(store().insertEvaluation(evaluation({{"a", 10.0}})));
        execute("UPDATE dorvel_evaluation SET sync = 6, maximum = 30, date_evaluation = '2024-10-08T00:00'");
        execute(R"(UPDATE dorvel_cote SET sync = 9, cotes = '{"a":10.0,"b":12.5,"c":7.0}')");
        await(store().updateEvaluation({.cotes = {{"b", 13.0}, {"c", std::nullopt}, {"d", 4.0}}, .evaluationUuid = uuid,
                                        .matiere = "Angles"}));
        const SqlRow row = query("SELECT * FROM dorvel_evaluation").first();
        QCOMPARE(row.text("matiere"), QStringLiteral("Angles"));
        QCOMPARE(row.real("maximum"), 30.0);
        QCOMPARE(row.text("date_evaluation"), QStringLiteral("2024-10-08T00:00"));
        QCOMPARE(row.text("type_evaluation_uuid"), QStringLiteral("t1"));
        QCOMPARE(row.integer("sync"), -6);
        const SqlRow marks = query("SELECT cotes, sync FROM dorvel_cote").first();
        QCOMPARE(marks.text("cotes"), QStringLiteral(R"({"a":10.0,"b":13.0,"c":null,"d":4.0})"));
        QCOMPARE(marks.integer("sync"), -9);

        // Marks alone leave the evaluation's row unmarked.
        execute("UPDATE dorvel_evaluation SET sync = 7");
        await(store().updateEvaluation({.cotes = {{"a", 11.0}}, .evaluationUuid = uuid}));
        QCOMPARE(query("SELECT sync FROM dorvel_evaluation").first().integer("sync"), 7);
        QCOMPARE(query("SELECT cotes FROM dorvel_cote").first().text("cotes"),
                 QStringLiteral(R"({"a":11.0,"b":13.0,"c":null,"d":4.0})"));
    }

    // Two installations that each gave the first marks of one evaluation sent a marks row each:
    // every pupil's mark is read, the row first by uuid holds a pupil's mark when both do, and a
    // change is written into that row over its own marks alone, never with a copy of the other
    // row's, which a pull would take for marks typed here.
    void marksOfSeveralRowsOfAnEvaluationAreReadTogether()
    {
        execute(R"(INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES
                   ('c2', 1, 5, 'ev1', '{"b":14.0,"a":9.0}'), ('c1', 2, 6, 'ev1', '{"a":12.0}'))");
        QCOMPARE(await(store().getCotesByEvaluation("ev1")), Cotes({{"a", 12.0}, {"b", 14.0}}));
        await(store().updateEvaluation({.cotes = {{"c", 8.0}}, .evaluationUuid = "ev1"}));
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid = 'c1'").first().text("cotes"),
                 QStringLiteral(R"({"a":12.0,"c":8.0})"));
        QCOMPARE(query("SELECT cotes FROM dorvel_cote WHERE uuid = 'c2'").first().text("cotes"),
                 QStringLiteral(R"({"b":14.0,"a":9.0})"));
        QCOMPARE(await(store().getCotesByEvaluation("ev1")), Cotes({{"a", 12.0}, {"c", 8.0}, {"b", 14.0}}));
    }

    // One row holds no mark for two pupils whose marks the other holds (17 and 3): those marks
    // are read whichever row is first by uuid. A mark typed then goes into the first row, and a
    // mark cleared is cleared in every row that gives one, so that each reader finds what the
    // user saved; a row with nothing to change keeps its version.
    void anEmptyEntryHidesNoOtherRowsMark_data()
    {
        QTest::addColumn<QString>("emptyRow");
        QTest::addColumn<QString>("markedRow");
        QTest::addColumn<QString>("emptyAfter");
        QTest::addColumn<QString>("markedAfter");
        QTest::addColumn<qint64>("emptySyncAfter");
        QTest::newRow("the empty entries' row first") << "c1" << "c2" << R"({"a":15.0,"b":null,"c":12.0})"
                                                      << R"({"a":17.0,"b":null})" << qint64(-5);
        QTest::newRow("the marks' row first") << "c2" << "c1" << R"({"a":null,"b":null,"c":12.0})"
                                              << R"({"a":15.0,"b":null})" << qint64(5);
    }

    void anEmptyEntryHidesNoOtherRowsMark()
    {
        QFETCH(QString, emptyRow);
        QFETCH(QString, markedRow);
        execute("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES "
                "(?, 1, 5, 'ev1', '{\"a\":null,\"b\":null,\"c\":12.0}'), (?, 2, 6, 'ev1', '{\"a\":17.0,\"b\":3.0}')",
                {emptyRow, markedRow});
        QCOMPARE(await(store().getCotesByEvaluation("ev1")), Cotes({{"a", 17.0}, {"b", 3.0}, {"c", 12.0}}));

        await(store().updateEvaluation({.cotes = {{"a", 15.0}, {"b", std::nullopt}}, .evaluationUuid = "ev1"}));
        QCOMPARE(await(store().getCotesByEvaluation("ev1")), Cotes({{"a", 15.0}, {"b", std::nullopt}, {"c", 12.0}}));
        const SqlRow empty = query("SELECT cotes, sync FROM dorvel_cote WHERE uuid = ?", {emptyRow}).first();
        const SqlRow marked = query("SELECT cotes, sync FROM dorvel_cote WHERE uuid = ?", {markedRow}).first();
        QTEST(empty.textOr("cotes"), "emptyAfter");
        QTEST(marked.textOr("cotes"), "markedAfter");
        QTEST(*empty.integer("sync"), "emptySyncAfter");
        QCOMPARE(marked.integer("sync"), -6);
    }

    void updateAddsAMissingMarksRow()
    {
        const QString uuid = await(store().insertEvaluation(evaluation({})));
        await(store().updateEvaluation({.cotes = {{"a", 3.0}}, .evaluationUuid = uuid, .matiere = "F", .maximum = 5}));
        const SqlRows marks = query("SELECT cotes, sync FROM dorvel_cote");
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().integer("sync"), 0);
        QCOMPARE(marks.first().text("cotes"), QStringLiteral(R"({"a":3.0})"));
    }

    void evaluationsOfACourseAndTypes()
    {
        await(store().insertTypeEvaluation("e1", "Interrogation"));
        await(store().insertTypeEvaluation("e1", "Examen"));
        const SqlRows types = await(store().getTypesEvaluationByEcole(QStringLiteral("e1")));
        QCOMPARE(types.size(), 2);
        QCOMPARE(types.first().text("nom"), QStringLiteral("Examen"));
        QCOMPARE(query("SELECT id, sync FROM dorvel_type_evaluation WHERE nom = 'Examen'").first().integer("id"), 2);
        QVERIFY(await(store().getTypesEvaluationByEcole(std::nullopt)).isEmpty());

        const QString typeUuid = types.first().textOr("uuid");
        auto first = evaluation({});
        first.typeEvaluationUuid = typeUuid;
        first.periodeUuid = QStringLiteral("p1");
        first.date = QStringLiteral("08/10/2024");
        await(store().insertEvaluation(first));
        auto second = evaluation({});
        second.typeEvaluationUuid = std::nullopt;
        second.matiere = QStringLiteral("Sans type");
        await(store().insertEvaluation(second));

        const SqlRows all = await(store().getEvaluationsByCours({.anneeScolaireUuid = "a1", .coursUuid = "math"}));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).text("type_nom"), QStringLiteral("Sans type"));
        QCOMPARE(all.at(1).text("type_nom"), QStringLiteral("Examen"));
        const SqlRows ofPeriod = await(store().getEvaluationsByCours(
            {.anneeScolaireUuid = "a1", .coursUuid = "math", .periodeUuid = QStringLiteral("p1")}));
        QCOMPARE(ofPeriod.size(), 1);
    }

    // Two installations hold the same evaluations, received in different orders: undated ones,
    // and two of one day, are listed in the same order on both, in the course's list and in a
    // child's results.
    void evaluationsOfOneDateStandInTheSameOrderEverywhere()
    {
        const QList<std::pair<QString, QVariant>> evaluations{
            {"ev-c", QVariant()}, {"ev-a", QVariant()}, {"ev-e", "2024-10-07"}, {"ev-b", QVariant()}, {"ev-d", "2024-10-07"}};
        const auto fill = [](const QList<std::pair<QString, QVariant>>& rows) {
            execute("INSERT INTO dorvel_eleve_salle_annee (uuid, id, sync, eleve_uuid, annee_scolaire_uuid, classe_uuid) "
                    "VALUES ('esa', 1, 1, 'el', 'a1', 'cl')");
            execute("INSERT INTO dorvel_cours_classe (uuid, id, sync, cours_uuid, classe_uuid, annee_scolaire_uuid) "
                    "VALUES ('cc', 1, 1, 'math', 'cl', 'a1')");
            // The same id on each: the store has given every row it received the server's.
            for (const auto& [uuid, date] : rows)
                execute("INSERT INTO dorvel_evaluation (uuid, id, sync, cours_uuid, annee_scolaire_uuid, date_evaluation, "
                        "maximum, matiere) VALUES (?, 7, 1, 'math', 'a1', ?, 20, 'Fractions')",
                        {uuid, date});
        };
        const auto listed = [] {
            QStringList cours;
            for (const SqlRow& row : await(store().getEvaluationsByCours({.anneeScolaireUuid = "a1", .coursUuid = "math"})))
                cours << row.textOr("uuid");
            QStringList resultats;
            for (const SqlRow& row : await(store().getResultatsEleveByAnnee({.anneeScolaireUuid = "a1", .eleveUuid = "el"})))
                resultats << row.textOr("evaluation_uuid");
            return std::pair{cours, resultats};
        };
        fill(evaluations);
        const auto first = listed();
        env.reset();
        env = std::make_unique<TestEnvironment>();
        QList<std::pair<QString, QVariant>> reversed(evaluations.rbegin(), evaluations.rend());
        fill(reversed);
        const auto second = listed();
        QCOMPARE(first.first, QStringList({"ev-a", "ev-b", "ev-c", "ev-d", "ev-e"}));
        QCOMPARE(second.first, first.first);
        QCOMPARE(first.second, QStringList({"ev-d", "ev-e", "ev-a", "ev-b", "ev-c"}));
        QCOMPARE(second.second, first.second);
    }
};

QTEST_GUILESS_MAIN(TestEvaluations)
#include "test_evaluations.moc"
