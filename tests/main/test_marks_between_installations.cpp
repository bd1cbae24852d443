#include "main/installations_test.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "pages/course/cote_field.h"
#include "pages/course/cours_detail_page.h"
#include "pages/course/grille_cotes.h"
#include "pages/course/nouvelle_evaluation_page.h"
#include "pages/course/tab_evaluations.h"
#include "platform/ui/text_form_field.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/marks_text.h"
#include "support/store_sql.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

using StoreSql::execute;
using StoreSql::query;

// An administrator and a teacher of one school, each on an installation of their own, against
// the development server: each types the mark of another pupil of the same evaluation through
// the marks grid, the teacher while the server is down, and both marks end on the server and on
// both installations.
class TestMarksBetweenInstallations : public InstallationsTest {
    Q_OBJECT

private:
    Installation admin;
    Installation teacher;
    SchoolRoom school;
    QString cours;
    QString evaluation;
    QString amisi;
    QString bola;
    std::unique_ptr<MyApp> root;
    QList<SnackBarMessage> messages;
    QPointer<CoursDetailPage> file;

    bool teacherApproved()
    {
        const auto created = schoolWithApprovedMember(admin, teacher, QStringLiteral("Enseignant Ilunga"), QStringLiteral("Enseignant"));
        if (!created)
            return false;
        school = *created;
        cours = firstText("SELECT uuid FROM dorvel_cours ORDER BY id");
        return true;
    }

    QString enrol(const QString& nom, const QString& prenom)
    {
        return addPupil(school, {.nom = nom, .postnom = QStringLiteral("Lema"), .prenom = prenom, .sexe = QStringLiteral("F")});
    }

    // Two pupils and an evaluation, marked for both or not yet, on both installations.
    bool evaluationOfTwo(bool marked)
    {
        use(admin);
        amisi = enrol(QStringLiteral("Amisi"), QStringLiteral("Grace"));
        bola = enrol(QStringLiteral("Bola"), QStringLiteral("Esther"));
        await(AppDatabase::instance().insertTypeEvaluation(school.ecole, QStringLiteral("Devoir")));
        evaluation = await(AppDatabase::instance().insertEvaluation(
            {.anneeScolaireUuid = school.annee,
             .cotes = marked ? Cotes{{amisi, 10.0}, {bola, 11.0}} : Cotes{},
             .coursUuid = cours,
             .matiere = QStringLiteral("Fractions"),
             .maximum = 20,
             .typeEvaluationUuid = firstText("SELECT uuid FROM dorvel_type_evaluation WHERE ecole_uuid = ?", {school.ecole})}));
        if (!cycle())
            return false;
        use(teacher);
        return cycle()
            && countOf(QStringLiteral("SELECT COUNT(*) FROM dorvel_cote WHERE evaluation_uuid = ?"), {evaluation}) == (marked ? 1 : 0);
    }

    // On the installation in use: the course file, its evaluations, the evaluation's form open
    // through its button; none when one of them does not show.
    NouvelleEvaluationPage* openEvaluationForm()
    {
        CoursItem item;
        item.nom = QStringLiteral("Mathématiques");
        item.coursUuid = cours;
        item.classeUuid = school.classe;
        item.anneeUuid = school.annee;
        item.ecoleUuid = school.ecole;
        item.salleUuid = school.salle;
        file = new CoursDetailPage(item, false, [] {}, [] {});
        showRoot(root, file, {1280, 860}, messages);
        const auto evaluationsShown = [this] {
            return file->isPeriodesChargees() && file->tabEvaluations() && !file->tabEvaluations()->isChargement();
        };
        if (!waitUntil(evaluationsShown))
            return nullptr;
        QTest::mouseClick(file->sectionButtons().at(1), Qt::LeftButton);
        if (!waitUntil([&] { return evaluationsShown() && file->tabEvaluations()->evaluations().size() == 1; }))
            return nullptr;
        QTest::mouseClick(file->tabEvaluations()->findChild<QToolButton*>(QStringLiteral("modifierEvaluation")), Qt::LeftButton);
        if (!waitUntil([&] { return file->formulaireEvaluation() && !file->formulaireEvaluation()->isChargement(); }))
            return nullptr;
        return file->formulaireEvaluation();
    }

    static QLineEdit* markInput(NouvelleEvaluationPage* form, const QString& pupil)
    {
        for (CoteField* field : form->grille()->fields())
            if (field->eleve().uuid == pupil)
                return field->field()->input();
        return nullptr;
    }

    // The pupil's mark typed over in the evaluation's marks grid (cleared when none) and saved.
    bool typeMark(const QString& pupil, const QString& mark)
    {
        const QPointer<NouvelleEvaluationPage> form = openEvaluationForm();
        QLineEdit* input = form ? markInput(form, pupil) : nullptr;
        if (!input)
            return false;
        input->selectAll();
        if (mark.isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        else
            QTest::keyClicks(input, mark);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        const bool saved = waitUntil([&] {
            return !form && file && file->tabEvaluations() && !file->tabEvaluations()->isChargement();
        });
        root.reset();
        runFor(20);
        return saved;
    }

    // Amisi's and Bola's marks as the evaluation's form shows them on the installation in use.
    QStringList shownMarks()
    {
        QStringList shown;
        if (NouvelleEvaluationPage* form = openEvaluationForm())
            for (const QString& pupil : {amisi, bola})
                if (QLineEdit* input = markInput(form, pupil))
                    shown << input->text();
        root.reset();
        runFor(20);
        return shown;
    }

    // The marks of the evaluation as the store in use gives them to its screens, by pupil.
    nlohmann::json storedMarks() const
    {
        nlohmann::json marks = nlohmann::json::object();
        for (const auto& [pupil, mark] : await(AppDatabase::instance().getCotesByEvaluation(evaluation)))
            marks[pupil.toStdString()] = mark ? nlohmann::json(*mark) : nlohmann::json();
        return marks;
    }

    // The marks the server holds, by pupil, as every installation reads them from its marks rows
    // of the evaluation: the first row by uuid giving the pupil a mark, an empty entry hiding none.
    nlohmann::json serverMarks() const
    {
        SqliteDatabase file(env->path(QStringLiteral("serveur/dev_server.db")));
        const SqlRows rows = file.query(QStringLiteral("SELECT contenu FROM ligne WHERE nom_table = 'dorvel_cote' ORDER BY uuid"));
        nlohmann::json marks = nlohmann::json::object();
        for (const SqlRow& stored : rows) {
            const nlohmann::json row = nlohmann::json::parse(stored.textOr(QStringLiteral("contenu")).toStdString());
            const nlohmann::json rowMarks = nlohmann::json::parse(row.value("cotes", std::string("{}")));
            for (const auto& [pupil, mark] : rowMarks.items())
                if (!marks.contains(pupil) || marks[pupil].is_null())
                    marks[pupil] = mark;
        }
        return marks;
    }

    // The teacher types Amisi's mark while the server is down: the cycle sends nothing, and the
    // row changed waits for the push. Meanwhile the administrator types Bola's and sends it. The teacher's next cycle brings
    // Bola's mark and sends Amisi's; the administrator's brings Amisi's.
    bool amisiUnsentWhileBolaIsSent(const QString& amisiMark, const QString& bolaMark)
    {
        use(teacher);
        server->stop();
        if (!typeMark(amisi, amisiMark) || cycle()
            || countOf(QStringLiteral("SELECT MIN(sync) FROM dorvel_cote WHERE evaluation_uuid = ?"), {evaluation}) > 0)
            return false;
        if (!server->start())
            return false;
        use(admin);
        if (!typeMark(bola, bolaMark) || !cycle())
            return false;
        use(teacher);
        if (!cycle())
            return false;
        use(admin);
        return cycle();
    }

    // The administrator sends, the teacher sends and receives, the administrator receives: each
    // installation holds both marks rows, stamped by the server.
    bool bothRowsReachEveryone()
    {
        for (Installation* installation : {&admin, &teacher, &admin}) {
            use(*installation);
            if (!cycle())
                return false;
        }
        return countOf(QStringLiteral("SELECT COUNT(*) FROM dorvel_cote WHERE evaluation_uuid = ? AND sync > 0"), {evaluation}) == 2;
    }

    static void bothOrdersOfTwoRows()
    {
        QTest::addColumn<QString>("adminRow");
        QTest::addColumn<QString>("teacherRow");
        const QString low = QStringLiteral("00000000-0000-4000-8000-000000000001");
        const QString high = QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff");
        QTest::newRow("the administrator's row first") << low << high;
        QTest::newRow("the teacher's row first") << high << low;
    }

    // The marks on the server and, after one more cycle, on both installations, every marks row
    // stamped by the server.
    void expectEverywhere(const nlohmann::json& expected)
    {
        QVERIFY2(serverMarks() == expected, serverMarks().dump().c_str());
        for (Installation* installation : {&admin, &teacher}) {
            use(*installation);
            QVERIFY(cycle());
            QVERIFY2(storedMarks() == expected, storedMarks().dump().c_str());
            QVERIFY(countOf(QStringLiteral("SELECT MIN(sync) FROM dorvel_cote WHERE evaluation_uuid = ?"), {evaluation}) > 0);
        }
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        QVERIFY(startServer());
        prepare(admin, QStringLiteral("administration"));
        prepare(teacher, QStringLiteral("enseignant"));
        QVERIFY(teacherApproved());
    }

    void cleanup()
    {
        root.reset();
        runFor(20);
        SyncService::instance().resetForTests();
        stopServer();
    }

    void marksTypedOnTwoInstallationsBothReachEveryone_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("an evaluation marked already") << true;
        // Each installation then writes a marks row of its own for the evaluation.
        QTest::newRow("the evaluation's first marks") << false;
    }

    void marksTypedOnTwoInstallationsBothReachEveryone()
    {
        QFETCH(bool, marked);
        QVERIFY(evaluationOfTwo(marked));
        QVERIFY(amisiUnsentWhileBolaIsSent(QStringLiteral("14"), QStringLiteral("16")));
        expectEverywhere({{amisi.toStdString(), 14.0}, {bola.toStdString(), 16.0}});
    }

    // Both installations give the evaluation its first marks before either sends them, each
    // into a row of its own, so that it holds two rows everywhere. Then the teacher changes
    // Amisi's mark unsent while the administrator changes Bola's, from 11 to 15, and sends first:
    // both marks end everywhere, whichever row is first by uuid.
    void marksOfAnEvaluationHeldInTwoRowsAreAllKept_data() { bothOrdersOfTwoRows(); }

    void marksOfAnEvaluationHeldInTwoRowsAreAllKept()
    {
        QFETCH(QString, adminRow);
        QFETCH(QString, teacherRow);
        QVERIFY(evaluationOfTwo(false));
        // Each installation's first marks, its row given the uuid chosen for it before it is sent.
        const auto firstMarks = [&](Installation& installation, const QString& pupil, const QString& mark, const QString& row) {
            use(installation);
            if (!typeMark(pupil, mark))
                return false;
            execute("UPDATE dorvel_cote SET uuid = ? WHERE evaluation_uuid = ? AND sync = 0", {row, evaluation});
            return countOf(QStringLiteral("SELECT COUNT(*) FROM dorvel_cote WHERE uuid = ?"), {row}) == 1;
        };
        QVERIFY(firstMarks(admin, amisi, QStringLiteral("10"), adminRow));
        QVERIFY(firstMarks(teacher, bola, QStringLiteral("11"), teacherRow));
        QVERIFY(bothRowsReachEveryone());

        QVERIFY(amisiUnsentWhileBolaIsSent(QStringLiteral("14"), QStringLiteral("15")));
        expectEverywhere({{amisi.toStdString(), 14.0}, {bola.toStdString(), 15.0}});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM dorvel_cote WHERE evaluation_uuid = ?"), {evaluation}), 2);
    }

    // The teacher's marks row, whose first sending failed, holds no mark for Amisi and Bola; the
    // administrator's gives them 17 and 3. Both rows reach everyone: both forms show 17 and 3,
    // whichever row is first by uuid, and Bola's mark cleared by the teacher is cleared for all.
    void anEmptyEntryHidesNoMarkOnAnyInstallation_data() { bothOrdersOfTwoRows(); }

    void anEmptyEntryHidesNoMarkOnAnyInstallation()
    {
        QFETCH(QString, adminRow);
        QFETCH(QString, teacherRow);
        QVERIFY(evaluationOfTwo(false));
        use(teacher);
        execute("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES (?, 1, 0, ?, ?)",
                {teacherRow, evaluation, QStringLiteral(R"({"%1":null,"%2":null})").arg(amisi, bola)});
        use(admin);
        QVERIFY(typeMark(amisi, QStringLiteral("17")));
        execute("UPDATE dorvel_cote SET uuid = ? WHERE evaluation_uuid = ? AND sync = 0", {adminRow, evaluation});
        QVERIFY(typeMark(bola, QStringLiteral("3")));
        QVERIFY(bothRowsReachEveryone());
        expectEverywhere({{amisi.toStdString(), 17.0}, {bola.toStdString(), 3.0}});
        for (Installation* installation : {&admin, &teacher}) {
            use(*installation);
            QCOMPARE(shownMarks(), (QStringList{"17", "3"}));
        }

        use(teacher);
        QVERIFY(typeMark(bola, QString()));
        QVERIFY(cycle());
        use(admin);
        QVERIFY(cycle());
        expectEverywhere({{amisi.toStdString(), 17.0}, {bola.toStdString(), nullptr}});
        QCOMPARE(shownMarks(), (QStringList{"17", ""}));
    }
};

QTEST_MAIN(TestMarksBetweenInstallations)
#include "test_marks_between_installations.moc"
