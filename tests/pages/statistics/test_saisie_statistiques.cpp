/*
 * Drives the pupil and staff statistics entry pages and the school sheet form like a user would,
 * then checks the steps, messages, warnings and rows that result. Each test opens a page in a
 * fresh application window through open(), fills it with choose() and the field accessors, and
 * ends it with a button, a shortcut or a closing window. What the page says is read from the
 * shared message list or through answer(); what it stored is read back by SQL on a separate
 * handle. Pages work through coroutines and the event loop, so a check after a click mostly waits
 * for a condition first. init() and cleanup() give each test and each data row its own
 * environment, database handle and window.
 */
#include "main/back_arrow.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/statistics/champ_liste.h"
#include "pages/statistics/feuille_choix.h"
#include "pages/statistics/saisie_statistiques_ecole_page.h"
#include "pages/statistics/saisie_statistiques_personnel_page.h"
#include "pages/statistics/statistique_ecole_form_page.h"
#include "pages/statistics/statistiques_stepper.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/text_form_field.h"
#include "sqlite/sql_connection.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/test_environment.h"
#include "widgets/responsive_scaffold.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The school that the entry pages are opened for. Its uuid has to match info_ecole_uuid in the
// statistics rows the tests insert, and its name is quoted in the warnings about unsaved changes.
// Levels are held in one column, joined by '|'.
const SqlRow kFiche{{"uuid", "fiche"}, {"nom_etablissement", "Lycée Tuendelee"},
                    {"niveau_option", "Enseignement primaire|Latin-Grec"}};

} // namespace

class TestSaisieStatistiques : public QObject {
    Q_OBJECT

private:
    // Created before the database is initialised and released last in cleanup(). It also supplies
    // the paths for files a test writes.
    std::unique_ptr<TestEnvironment> env;
    // Empty until open() hands it to showRoot(), so the helpers that use it are valid only after a
    // page has been opened.
    std::unique_ptr<MyApp> root;
    // The tests' own way into the database, used to plant rows and to check what a page wrote
    // without going through the page.
    std::shared_ptr<SqlConnection> db;
    // Filled while the window runs, in the order the messages come. Comparing the whole list
    // therefore also proves that no extra message was shown.
    QList<SnackBarMessage> messages;

    // Takes the first column of the first row, so the query should select a single value. No row
    // gives an invalid QVariant, which toInt() would turn into 0; the COUNT(*) queries used here
    // return a row even for an empty table, so their 0 is a real count.
    QVariant value(const QString& sql)
    {
        const SqlRows rows = await(db->query(sql));
        return rows.isEmpty() ? QVariant() : rows.first().begin()->second;
    }
    // Gives the first row, or an empty one when nothing matches. The queries without a WHERE
    // clause rely on the test having left just one row in the table.
    SqlRow row(const QString& sql)
    {
        const SqlRows rows = await(db->query(sql));
        return rows.isEmpty() ? SqlRow() : rows.first();
    }

    // Shows the window with a bare widget, then pushes the page under test on top of it. The
    // result of push() is not awaited, because the test has to go on while the page is open. The
    // short run lets pending events be handled before the test touches the fields.
    template <typename Page>
    Page* open(Page* page, int width = 1200, int height = 900)
    {
        showRoot(root, new QWidget, {width, height}, messages);
        auto pushed = root->navigator()->push(page);
        Q_UNUSED(pushed);
        runFor(20);
        return page;
    }

    // Compares the pointer without following it, so it can still be asked once the page has been
    // destroyed.
    bool closed(QWidget* page) const { return root->navigator()->top() != page; }

    // Waits for the coherence warning and answers it; gives its text.
    QString answer(bool continuer)
    {
        QDialog* d = shownDialog("confirmDialog");
        // With no dialog, a marker text is returned instead of following a null pointer: the
        // caller's QCOMPARE then fails and shows what happened.
        if (!d)
            return QStringLiteral("<pas de dialogue>");
        // The text is copied before the click, since the click may take the dialog and its label
        // away.
        const QString text = d->findChild<PlainLabel*>("message")->text();
        d->findChild<QPushButton*>(continuer ? "confirmButton" : "cancelButton")->click();
        runFor(20);
        return text;
    }

    // Picks an entry by its visible text, as a user would. A missing entry fails the test, but
    // QVERIFY2 returns from this helper alone, so the calling test still runs on.
    static void choose(ChampListe* liste, const QString& text)
    {
        const int index = liste->liste()->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        liste->liste()->setCurrentIndex(index);
        // Qt emits activated() only when a user picks an entry, not on setCurrentIndex(). It is
        // emitted by hand so that code listening for a user's choice runs too.
        Q_EMIT liste->liste()->activated(index);
    }

    // Sends Ctrl+S to the page by way of the focused widget, where a real key press would arrive.
    void saveShortcut(QWidget* page)
    {
        // QApplication::focusWidget() belongs to the active window, so the window is made active
        // before the focus is looked at.
        QApplication::setActiveWindow(root.get());
        // The key must land inside the page. isAncestorOf() is false for a null widget too, so
        // having no focus at all is also settled by focusing the page's scaffold.
        if (!page->isAncestorOf(QApplication::focusWidget()))
            page->findChild<ResponsiveScaffold*>()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    }

    QStringList texts() const
    {
        QStringList out;
        for (const SnackBarMessage& m : messages)
            out << m.text;
        return out;
    }

private Q_SLOTS:
    // Runs once, before any test builds a widget.
    void initTestCase() { MyApp::configureToolkit(); }

    // Qt Test calls this before each test function, and again for each row of a data-driven one,
    // so no row sees what another stored.
    void init()
    {
        // The order matters: the environment stands first, then the database is initialised in it,
        // and only then is a connection asked for.
        env = std::make_unique<TestEnvironment>();
        await(AppDatabase::instance().initialize());
        db = await(AppDatabase::instance().database());
        // The user that saved sheets are attributed to: formStoresLevelsInCanonicalOrder() expects
        // 'u' in utilisateur_uuid.
        await(db->execute("INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, type_utilisateur) VALUES ('u', 1, 1, 'Moi', 1)"));
        messages.clear();
    }

    // Undoes init() in reverse. The window goes first, as its pages may still use the database,
    // then the connection, and the environment last.
    void cleanup()
    {
        root.reset();
        db.reset();
        env.reset();
    }

    // ---- Staff ----

    void staffLeavesTheContextOnlyWithAPeriod()
    {
        // A new entry has no period yet. "Suivant" must refuse to leave step 0 with a message, and
        // let the page go on once both the year and the trimester are chosen.
        auto* page = open(new SaisieStatistiquesPersonnelPage(kFiche, std::nullopt));
        QCOMPARE(page->banniereSousTitre()->text(), QStringLiteral("Étape 1 sur 4"));
        QVERIFY(!page->precedentBouton()->isEnabled());
        page->suivantBouton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(texts(), QStringList({"Sélectionnez l’année scolaire et le trimestre."}));
        QCOMPARE(page->etape(), 0);
        choose(page->listeAnnee(), "2025-2026");
        choose(page->listeTrimestre(), "1 er Trimestre");
        page->suivantBouton()->click();
        QVERIFY(waitUntil([&] { return page->etape() == 1; }));
    }

    void staffCoherenceAskedOnceAndLeadingZerosRead()
    {
        auto* page = open(new SaisieStatistiquesPersonnelPage(kFiche, std::nullopt));
        choose(page->listeAnnee(), "2025-2026");
        choose(page->listeTrimestre(), "2 ème trimestre");
        // 4 + 5 = 9 against a total of 10: this mismatch is what brings up the coherence question
        // on leaving the step.
        page->champ("nbre_enseignant")->setText("10");
        page->champ("nbre_enseignant_homme")->setText("4");
        page->champ("nbre_enseignant_femme")->setText("5");
        page->stepper()->entete(1)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 1; }));
        page->suivantBouton()->click();
        QCOMPARE(answer(false), QStringLiteral("Le total enseignants (10) ne correspond pas à la somme des hommes (4) et "
                                               "des femmes (5).\n\nVoulez-vous continuer malgré cette incohérence ?"));
        // Cancelling keeps the page on the teachers' step, and the next click asks again. Only a
        // confirmed mismatch is let through.
        QCOMPARE(page->etape(), 1);
        page->suivantBouton()->click();
        answer(true);
        QVERIFY(waitUntil([&] { return page->etape() == 2; }));
        for (const char* key : {"nbre_administratif", "nbre_administratif_h", "nbre_administratif_f", "nbre_ouvrier",
                                "nbre_ouvrier_h", "nbre_ouvrier_f"})
            page->champ(key)->setText("0");
        // "007" must be read as 7, which equals 3 + 4. The administrative counts are 0 = 0 + 0, so
        // the teachers' accepted mismatch is the only one left on the page.
        page->champ("nbre_ouvrier")->setText("007");
        page->champ("nbre_ouvrier_h")->setText("3");
        page->champ("nbre_ouvrier_f")->setText("4");
        // The save shortcut from step 2: the teachers are not asked about again.
        saveShortcut(page);
        QVERIFY(waitUntil([&] { return closed(page); }));
        // The teachers still stand at 10 against 9, but the answer given on leaving their step
        // holds for the save as well.
        QVERIFY(!visibleDialog("confirmDialog"));
        const SqlRow saved = row("SELECT * FROM statistiques_ecole_personnel");
        QCOMPARE(saved.integer("nbre_ouvrier"), std::optional<qint64>(7));
        // The step is stored counting from 0, so 2 is the third of the four steps. The shortcut
        // stores the row as finished although the last step was not reached.
        QCOMPARE(saved.integer("etape_saisie"), std::optional<qint64>(2));
        QCOMPARE(saved.integer("terminee"), std::optional<qint64>(1));
        QCOMPARE(saved.textOr("info_ecole_uuid"), QStringLiteral("fiche"));
        QCOMPARE(saved.textOr("trimestre"), QStringLiteral("2 ème trimestre"));
    }

    void staffSaveChecksEveryCount()
    {
        // The stored step 9 lies past the last index, 3, and has to be brought back to it. Only
        // the teachers' total is filled, so finishing from the last step must find the other
        // counts blank.
        const SqlRow stored{{"uuid", "p"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"},
                            {"nbre_enseignant", 4}, {"etape_saisie", 9}};
        auto* page = open(new SaisieStatistiquesPersonnelPage(kFiche, stored));
        QCOMPARE(page->etape(), 3);
        QCOMPARE(page->suivantBouton()->text(), QStringLiteral("Terminer"));
        QCOMPARE(page->champ("nbre_enseignant")->text(), QStringLiteral("4"));
        page->suivantBouton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(texts(), QStringList({"Complétez tous les champs de cette étape."}));
        QCOMPARE(page->etape(), 3);
        QVERIFY(!closed(page));
    }

    // ---- Pupils ----

    void pupilDraftAtOnceStoresNulls()
    {
        // A draft has no required fields: it is accepted on the first step with nothing chosen,
        // and the page closes.
        auto* page = open(new SaisieStatistiquesEcolePage(kFiche, std::nullopt));
        QCOMPARE(page->banniereSousTitre()->text(),
                 QStringLiteral("Étape 1 sur 3 · Enregistrement en brouillon disponible."));
        QVERIFY(!page->reconduireBouton()->isVisibleTo(page));
        page->brouillonBouton()->click();
        QVERIFY(waitUntil([&] { return closed(page); }));
        const SqlRow saved = row("SELECT * FROM statistiques_ecole");
        // What was left blank must be stored as NULL, not as 0 or an empty text. The column name
        // is passed as the failure message to show which one broke.
        for (const char* column : {"annee_scoalire", "trimestre", "niveau_option", "nbre_eleve", "nbre_eleve_garcon",
                                   "nbre_eleve_fille", "nbre_salle", "nbre_eleve_par_classe"})
            QVERIFY2(saved.isNull(column), column);
        QCOMPARE(saved.integer("etape_saisie"), std::optional<qint64>(0));
        QCOMPARE(saved.integer("terminee"), std::optional<qint64>(0));
    }

    void pupilReadsAndWritesThePerClassColumns()
    {
        // The row is irregular on purpose. Primary level has six classes, but only two room counts
        // are given, the first class lacks its third figure, and a seventh group "9;9;9" belongs
        // to no class.
        const SqlRow stored{{"uuid", "s"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"},
                            {"niveau_option", "Enseignement primaire"}, {"nbre_salle", "3|2"},
                            {"nbre_eleve_par_classe", "12;5|1;1;1|4;4;4|4;4;4|4;4;4|4;4;4|9;9;9"},
                            {"etape_saisie", 1}, {"terminee", 1}};
        // The same uuid is planted in the table with sync 5 and marked finished, so that the
        // changes made to an existing row by a draft save can be seen.
        await(db->execute("INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, terminee) VALUES ('s', 1, 5, 'fiche', 1)"));
        auto* page = open(new SaisieStatistiquesEcolePage(kFiche, stored));
        QCOMPARE(page->etape(), 1);
        QCOMPARE(page->salles().size(), 6);
        QCOMPARE(page->salles()[0]->text(), QStringLiteral("3"));
        // Missing entries show as blank fields rather than 0: the third room count here, and below
        // the third figure of the first class.
        QCOMPARE(page->salles()[2]->text(), QString());
        QCOMPARE(page->elevesParClasse()[0][1]->text(), QStringLiteral("5"));
        QCOMPARE(page->elevesParClasse()[0][2]->text(), QString());
        QVERIFY(!page->reconduireBouton()->isVisibleTo(page));
        page->brouillonBouton()->click();
        QVERIFY(waitUntil([&] { return closed(page); }));
        const SqlRow saved = row("SELECT * FROM statistiques_ecole WHERE uuid = 's'");
        // Blanks keep their place: six rooms always give five '|', and "12;5" comes back as
        // "12;5;" with its third place empty. The position is what ties a figure to its class. The
        // seventh group is dropped.
        QCOMPARE(saved.textOr("nbre_salle"), QStringLiteral("3|2||||"));
        QCOMPARE(saved.textOr("nbre_eleve_par_classe"), QStringLiteral("12;5;|1;1;1|4;4;4|4;4;4|4;4;4|4;4;4"));
        // Saving a draft takes back the finished mark that the row had.
        QCOMPARE(saved.integer("terminee"), std::optional<qint64>(0));
        // The save turns the sync value of an existing row into its negative: 5 becomes -5.
        QCOMPARE(saved.integer("sync"), std::optional<qint64>(-5));
    }

    // Figures typed and not saved as a draft: the back arrow and the window's closing ask
    // first. Staying keeps the page and the figures; leaving stores nothing; with nothing
    // typed, both leave at once.
    void leavingAsksAboutTypedFigures_data()
    {
        QTest::addColumn<bool>("parLaFenetre");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("quitter");
        // Both ways of leaving are crossed with three cases, giving six rows. With nothing typed
        // there is no question to answer, so leaving is the only outcome to expect.
        for (const bool fenetre : {true, false}) {
            const QByteArray way = fenetre ? "window closed, " : "back arrow, ";
            QTest::newRow(way + "nothing typed") << fenetre << QString() << true;
            QTest::newRow(way + "figures typed, stay") << fenetre << QStringLiteral("27") << false;
            QTest::newRow(way + "figures typed, leave") << fenetre << QStringLiteral("27") << true;
        }
    }

    void leavingAsksAboutTypedFigures()
    {
        QFETCH(bool, parLaFenetre);
        QFETCH(QString, typed);
        QFETCH(bool, quitter);
        // Step 2 opens directly on the pupils' totals. The row is given to the page but not
        // inserted, so the table stays empty unless the page itself writes to it.
        const SqlRow stored{{"uuid", "s"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"},
                            {"niveau_option", "Enseignement primaire"}, {"nbre_eleve", 40}, {"etape_saisie", 2}};
        auto* page = open(new SaisieStatistiquesEcolePage(kFiche, stored));
        QLineEdit* total = page->total(QStringLiteral("nbre_eleve"))->input();
        // The field has to be on screen before mouse events are sent to it.
        QVERIFY(waitUntil([&] { return total->isVisible(); }));
        if (!typed.isEmpty()) {
            // Real clicks and keys take the user's path. setText() would not emit
            // QLineEdit::textEdited, so it might not count as typing.
            QTest::mouseClick(total, Qt::LeftButton);
            // Selecting the stored 40 makes the typed 27 replace it instead of being added to it.
            total->selectAll();
            QTest::keyClicks(total, typed);
        }
        if (parLaFenetre)
            root->close();
        else
            QTest::mouseClick(backArrow(page), Qt::LeftButton);
        // Both ways bring the same warning; only the name of the action in its last sentence
        // differs.
        const QString fermeture = parLaFenetre ? QStringLiteral("Fermer la fenêtre") : QStringLiteral("Quitter cette page");
        if (typed.isEmpty()) {
            // Nothing can be waited for when no dialog is expected, so the event loop runs for a
            // while to give an unwanted one time to appear.
            runFor(50);
            QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
        } else {
            QCOMPARE(answer(quitter), QStringLiteral("Les modifications des statistiques des élèves de Lycée Tuendelee ne "
                                                     "sont pas enregistrées. %1 les abandonne.")
                                          .arg(fermeture));
        }
        if (quitter) {
            // Closing the window hides the root while the object lives on; the back arrow only
            // removes the page from the navigator.
            QVERIFY(waitUntil([&] { return parLaFenetre ? !root->isVisible() : closed(page); }));
        } else {
            runFor(50);
            QVERIFY(root->isVisible() && !closed(page));
            QCOMPARE(total->text(), typed);
        }
        // Holds for all rows: neither staying nor leaving may write the typed figures.
        QCOMPARE(value("SELECT COUNT(*) FROM statistiques_ecole").toInt(), 0);
    }

    // The staff entry and the school sheet form ask as well, naming what they hold; staying
    // keeps the window and the text.
    void theOtherEntriesAskWhenTheWindowCloses_data()
    {
        QTest::addColumn<bool>("personnel");
        QTest::addColumn<QString>("named");
        QTest::newRow("staff entry") << true << QStringLiteral("des statistiques du personnel de Lycée Tuendelee");
        QTest::newRow("school sheet") << false << QStringLiteral("de la fiche de l’établissement Lycée Tuendelee");
    }

    void theOtherEntriesAskWhenTheWindowCloses()
    {
        QFETCH(bool, personnel);
        QFETCH(QString, named);
        // The two pages have different types, so what the common checks need is kept here: the
        // page for closed() and one text field to type into.
        QWidget* page = nullptr;
        TextFormField* champ = nullptr;
        if (personnel) {
            auto* entry = open(new SaisieStatistiquesPersonnelPage(kFiche, SqlRow{{"uuid", "p"}, {"etape_saisie", 1}}));
            champ = entry->champ(SaisieStatistiquesPersonnelPage::clesNombres().first());
            page = entry;
        } else {
            auto* form = open(new StatistiqueEcoleFormPage(kFiche));
            // The typed "4" goes into the very name that the warning quotes. The warning is still
            // expected to say "Lycée Tuendelee", the name from the given row, not the edited text.
            champ = form->champ(QStringLiteral("nom_etablissement"));
            page = form;
        }
        QTest::keyClicks(champ->input(), QStringLiteral("4"));
        root->close();
        QCOMPARE(answer(false), QStringLiteral("Les modifications %1 ne sont pas enregistrées. Fermer la fenêtre les abandonne.")
                                    .arg(named));
        QVERIFY(root->isVisible() && !closed(page));
        QVERIFY(champ->text().endsWith(QLatin1Char('4')));
    }

    // Tab walks the fields in the order they stand: the rooms one after the other, then on the
    // pupils' step from the level's "Filles" into each class's three fields, and only then to
    // the action bar; also when the level was chosen after the page opened.
    void pupilTabFollowsTheFields_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("level chosen on the page") << false;
        QTest::newRow("stored row") << true;
    }

    void pupilTabFollowsTheFields()
    {
        QFETCH(bool, stored);
        // "Latin-Grec" has four classes, so the rooms and the per-class fields are numbered 0 to
        // 3.
        const SqlRow ligne{{"uuid", "s"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"},
                           {"niveau_option", "Latin-Grec"}, {"etape_saisie", 0}, {"terminee", 0}};
        auto* page = open(new SaisieStatistiquesEcolePage(kFiche, stored ? std::optional<SqlRow>(ligne) : std::nullopt));
        // Tab moves the focus only in an active window.
        QApplication::setActiveWindow(root.get());
        if (!stored) {
            choose(page->liste("Année scolaire"), "2025-2026");
            choose(page->liste("Trimestre"), "1 er Trimestre");
            choose(page->liste("Niveau ou option"), "Latin-Grec");
        }
        // Presses Tab the given number of times from a widget and lists where the focus landed
        // after each press; the starting widget is not listed.
        const auto walk = [](QWidget* from, int steps) {
            from->setFocus(Qt::TabFocusReason);
            QStringList names;
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* focused = QApplication::focusWidget();
                // The focus sits on the inner line edit, while the name is on the TextFormField
                // around it, so the parents are climbed. Outside a field the widget's own name is
                // used, and an empty text if nothing has the focus.
                QWidget* field = focused;
                while (field && !qobject_cast<TextFormField*>(field))
                    field = field->parentWidget();
                names << (field ? field->objectName() : focused ? focused->objectName() : QString());
            }
            return names;
        };

        page->stepper()->entete(1)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 1; }));
        runFor(20);
        // Starting in the first room, three presses must reach the other three in order.
        QCOMPARE(walk(page->salles()[0]->input(), 3), QStringList({"salle1", "salle2", "salle3"}));

        page->stepper()->entete(2)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 2; }));
        runFor(20);
        // Six presses cover the rest of the level's totals, the whole first class, and the first
        // field of the second class, which shows the walk going class by class and not column by
        // column.
        QCOMPARE(walk(page->total("nbre_eleve")->input(), 6),
                 QStringList({"nbre_eleve_garcon", "nbre_eleve_fille", "total0", "garcons0", "filles0", "total1"}));
        // Index [3][1] is the boys' field of the last class. One press reaches its girls, and the
        // next must leave the figures; which widget comes then is not fixed here, only that it is
        // neither a total nor a room.
        const QStringList fin = walk(page->elevesParClasse()[3][1]->input(), 2);
        QCOMPARE(fin.first(), QStringLiteral("filles3"));
        QVERIFY2(!fin.last().startsWith("total") && !fin.last().startsWith("salle"), qPrintable(fin.last()));
    }

    // A stored count longer than what can be typed is shown whole and saved back whole.
    void longStoredCountsStayWhole()
    {
        // The pupil count is also far beyond 32 bits, so a narrower integer anywhere on the way
        // would show up as a changed figure.
        const SqlRow stored{{"uuid", "s"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"},
                            {"niveau_option", "Enseignement primaire"}, {"nbre_eleve", 123456789012LL},
                            {"nbre_salle", "1234567890|2"}, {"etape_saisie", 1}, {"terminee", 0}};
        // The row is planted without counts, so the figures read back below can only come from the
        // page's save.
        await(db->execute("INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, terminee) VALUES ('s', 1, 5, 'fiche', 0)"));
        auto* page = open(new SaisieStatistiquesEcolePage(kFiche, stored));
        QCOMPARE(page->salles()[0]->text(), QStringLiteral("1234567890"));
        page->brouillonBouton()->click();
        QVERIFY(waitUntil([&] { return closed(page); }));
        const SqlRow saved = row("SELECT * FROM statistiques_ecole WHERE uuid = 's'");
        QCOMPARE(saved.integer("nbre_eleve"), std::optional<qint64>(123456789012LL));
        QCOMPARE(saved.textOr("nbre_salle").section(QLatin1Char('|'), 0, 0), QStringLiteral("1234567890"));

        // The staff page is checked for display alone: the long count must be shown without being
        // cut.
        const SqlRow personnel{{"uuid", "p"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"},
                               {"nbre_enseignant", 98765432101LL}};
        auto* staff = open(new SaisieStatistiquesPersonnelPage(kFiche, personnel));
        QCOMPARE(staff->champ("nbre_enseignant")->text(), QStringLiteral("98765432101"));
    }

    // A chosen file that is not a readable picture is a failure the form says, not a cancel.
    void unreadablePictureIsSaid()
    {
        // The name looks like a picture but the content is plain text, so the failure comes from
        // reading the file, not from its extension.
        QFile notAPicture(env->path("photo.jpg"));
        QVERIFY(notAPicture.open(QIODevice::WriteOnly));
        notAPicture.write("ceci n'est pas une image");
        notAPicture.close();
        // Stands in for the system's file dialog, which a test could not operate. The chooser is
        // set on the ImagePicker class and not on the page, so it is emptied again further down.
        ImagePicker::setFileChooser([this](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return env->path("photo.jpg"); });
        auto* page = open(new StatistiqueEcoleFormPage(std::nullopt));
        // The task is kept in a variable while it waits for a choice in the sheet, which the test
        // then makes itself.
        auto task = page->_choisirSourcePhoto(0);
        FeuilleChoix* sheet = nullptr;
        // The sheet may take some turns of the event loop to appear, so the search is repeated
        // until a visible one is found.
        QVERIFY(waitUntil([&] {
            for (FeuilleChoix* feuille : root->findChildren<FeuilleChoix*>())
                if (feuille->isVisible())
                    sheet = feuille;
            return sheet != nullptr;
        }));
        sheet->entrees().first()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        ImagePicker::setFileChooser({});
        QCOMPARE(texts(), QStringList({"Sélection de la photo impossible : le fichier « photo.jpg » n’est pas une image lisible."}));
        // A failed choice must leave the first photo slot as empty as it was.
        QVERIFY(page->photos()[0].isEmpty());
    }

    void pupilFinishChecksInOrder()
    {
        auto* page = open(new SaisieStatistiquesEcolePage(kFiche, std::nullopt));
        choose(page->liste("Année scolaire"), "2025-2026");
        choose(page->liste("Trimestre"), "1 er Trimestre");
        choose(page->liste("Niveau ou option"), "Latin-Grec");
        // The number of room fields follows the level: four here, against six for primary.
        QCOMPARE(page->salles().size(), 4);
        page->stepper()->entete(2)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 2; }));
        page->suivantBouton()->click();
        QVERIFY(waitUntil([&] { return messages.size() == 2; }));
        // The order counts: the message about the current step comes first, then the one about all
        // the steps.
        QCOMPARE(texts(), QStringList({"Complétez tous les champs de cette étape.",
                                       "Complétez toutes les étapes avant de terminer."}));
        // The rooms' step, which holds the first blank field, comes to the front.
        QCOMPARE(page->etape(), 1);

        // 22 + 17 = 39, one short of 40: the first of the two mismatches set up here.
        page->total("nbre_eleve")->setText("40");
        page->total("nbre_eleve_garcon")->setText("22");
        page->total("nbre_eleve_fille")->setText("17");
        for (TextFormField* salle : page->salles())
            salle->setText("1");
        // Each triple is total, boys, girls. The totals add up to 40 and the boys to 6 + 6 + 5 + 5
        // = 22, as above, but the girls to 4 + 4 + 5 + 5 = 18 against 17. Exactly two mismatches
        // are left to report.
        const QList<QStringList> classes{{"10", "6", "4"}, {"10", "6", "4"}, {"10", "5", "5"}, {"10", "5", "5"}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                page->elevesParClasse()[i][k]->setText(classes[i][k]);
        page->stepper()->entete(2)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 2; }));
        page->suivantBouton()->click();
        // Both mismatches share one dialog, each in its own paragraph, and the closing question
        // turns to the plural.
        QCOMPARE(answer(false),
                 QStringLiteral("Le total général (40) ne correspond pas à la somme des garçons et des filles (39).\n\n"
                                "Le total général des filles (17) ne correspond pas à la somme des filles par classe (18).\n\n"
                                "Voulez-vous continuer malgré ces incohérences ?"));
        QCOMPARE(page->etape(), 2);
        QVERIFY(!closed(page));
        // Since the first answer was a refusal, finishing asks again; confirming stores the
        // figures with their mismatches.
        page->suivantBouton()->click();
        answer(true);
        QVERIFY(waitUntil([&] { return closed(page); }));
        const SqlRow saved = row("SELECT * FROM statistiques_ecole");
        // Within a class the three figures are joined by ';', and the classes by '|'.
        QCOMPARE(saved.textOr("nbre_eleve_par_classe"), QStringLiteral("10;6;4|10;6;4|10;5;5|10;5;5"));
        QCOMPARE(saved.textOr("nbre_salle"), QStringLiteral("1|1|1|1"));
        QCOMPARE(saved.integer("terminee"), std::optional<qint64>(1));
        QCOMPARE(saved.integer("etape_saisie"), std::optional<qint64>(2));
    }

    void pupilCarryOverFromThePreviousTrimester()
    {
        // The earlier row has the same school, year and level, one trimester before the one chosen
        // below. Its boys' total is NULL and only two of the four classes have figures, to see how
        // gaps are carried over.
        await(db->execute("INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, annee_scoalire, trimestre, "
                          "niveau_option, nbre_eleve, nbre_eleve_garcon, nbre_salle, nbre_eleve_par_classe, terminee) "
                          "VALUES ('prev', 1, 0, 'fiche', '2025-2026', '2 ème trimestre', 'Latin-Grec', 30, NULL, "
                          "'2|2|1|1', '8;4;4|8;4;4', 1)"));
        auto* page = open(new SaisieStatistiquesEcolePage(kFiche, std::nullopt));
        choose(page->liste("Année scolaire"), "2025-2026");
        choose(page->liste("Trimestre"), "3 ème Trimestre");
        choose(page->liste("Niveau ou option"), "Latin-Grec");
        page->stepper()->entete(1)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 1; }));
        QVERIFY(page->reconduireBouton()->isVisibleTo(page));
        // The button is pressed once on each step: here for the rooms, and again on the next step
        // for the pupils.
        page->reconduireBouton()->click();
        // value(0) gives a null pointer for an empty list, so the wait does not fail while no room
        // field exists.
        QVERIFY(waitUntil([&] { return page->salles().value(0) && page->salles()[0]->text() == "2"; }));
        QCOMPARE(page->salles()[3]->text(), QStringLiteral("1"));
        page->stepper()->entete(2)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 2; }));
        page->reconduireBouton()->click();
        QVERIFY(waitUntil([&] { return page->total("nbre_eleve")->text() == "30"; }));
        // The two kinds of gap differ: a NULL total is carried over as "0", while a class absent
        // from the stored text stays blank.
        QCOMPARE(page->total("nbre_eleve_garcon")->text(), QStringLiteral("0"));
        QCOMPARE(page->elevesParClasse()[1][0]->text(), QStringLiteral("8"));
        QCOMPARE(page->elevesParClasse()[2][0]->text(), QString());
        QVERIFY(messages.isEmpty());
    }

    // ---- Sheet form ----

    void formOrderAndNumbers()
    {
        // Plain character order would fail all three: it puts "10" before "2", 'É' after 'F', and
        // lower case 'b' after 'B'. The numbers, accents and case therefore have to be treated as
        // a reader would.
        QVERIFY(StatistiqueEcoleFormPage::_comparerAlphabetiquement("Kalamu 2", "Kalamu 10") < 0);
        QVERIFY(StatistiqueEcoleFormPage::_comparerAlphabetiquement("Équateur", "Funa") < 0);
        QVERIFY(StatistiqueEcoleFormPage::_comparerAlphabetiquement("bandundu", "Boko") < 0);
        // A current value that the list no longer offers is added to the choices, so it can still
        // be shown and kept.
        QCOMPARE(StatistiqueEcoleFormPage::choixListe({"Kalamu 10", "Kalamu 2", "Bumbu"}, QStringLiteral("Ancien")),
                 QStringList({"Ancien", "Bumbu", "Kalamu 2", "Kalamu 10"}));
        bool valide = false;
        // A decimal comma and surrounding spaces are accepted.
        QCOMPARE(StatistiqueEcoleFormPage::lireGps(" -4,3217 ", &valide), std::optional<double>(-4.3217));
        QVERIFY(valide);
        // A blank text is valid but has no value, so the caller must look at the flag to tell
        // "nothing entered" from "not a number".
        QCOMPARE(StatistiqueEcoleFormPage::lireGps("   ", &valide), std::nullopt);
        QVERIFY(valide);
        // Besides malformed text, "1e999" is refused because it exceeds the range of a double, and
        // "inf" and "nan" because they are not usable coordinates even though number parsers may
        // accept them.
        for (const char* bad : {"4.3.2", "1e999", "inf", "nan", "abc"}) {
            StatistiqueEcoleFormPage::lireGps(bad, &valide);
            QVERIFY2(!valide, bad);
        }
    }

    void formStoresLevelsInCanonicalOrder()
    {
        auto* page = open(new StatistiqueEcoleFormPage(std::nullopt));
        QCOMPARE(page->banniereSousTitre()->text(), QStringLiteral("Étape 1 sur 3 · Vous pouvez naviguer librement."));
        // Chosen from the outside in: each list depends on the one before it, and choose() fails
        // if the entry is not there yet.
        choose(page->liste("Province"), "Kinshasa");
        QVERIFY(page->liste("Province éducationnelle")->liste()->isEnabled());
        choose(page->liste("Province éducationnelle"), "Funa");
        choose(page->liste("Sous-province éducationnelle"), "Bumbu");
        choose(page->liste("Régime de gestion"), "Privée (EPR)");
        page->champ("latitude")->setText("-4,3217");
        page->champ("nom_etablissement")->setText("  Lycée du Fleuve ");
        // Ticked in a jumbled order on purpose. The list to store must follow the form's own
        // order, and leave out "Enseignement Sécondaire" and "Cycle des Humanités", which only
        // group other entries.
        page->_changerSelection("Enseignement Sécondaire", true);
        page->_changerSelection("Cycle des Humanités", true);
        page->_changerSelection("Scientifique", true);
        page->_changerSelection("Cycle d'Orientation", true);
        page->_changerSelection("Latin-Grec", true);
        page->_changerSelection("Enseignement primaire", true);
        QCOMPARE(page->_niveauxAEnregistrer(),
                 QStringList({"Enseignement primaire", "Cycle d'Orientation", "Latin-Grec", "Scientifique"}));
        page->stepper()->entete(2)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 2; }));
        // The step's boxes are built again from what was chosen, once the previous step's are gone.
        QVERIFY(waitUntil([&] {
            // Looked up again at each try, because a pointer kept from before the rebuild could
            // refer to a box that is gone.
            const auto* box = page->findChild<QCheckBox*>("Latin-Grec");
            return box && box->isChecked();
        }));
        saveShortcut(page);
        QVERIFY(waitUntil([&] { return closed(page); }));
        const SqlRow saved = row("SELECT * FROM info_ecole");
        QCOMPARE(saved.textOr("niveau_option"), QStringLiteral("Enseignement primaire|Cycle d'Orientation|Latin-Grec|Scientifique"));
        QCOMPARE(saved.real("latitude"), std::optional<double>(-4.3217));
        // Blank fields are stored in two ways: an empty coordinate or photo as NULL, but an empty
        // "arrete" as an empty text. textOr() alone could hide that difference, hence the separate
        // isNull() check.
        QVERIFY(saved.isNull("longitude"));
        QVERIFY(saved.isNull("photo_1"));
        QCOMPARE(saved.textOr("nom_etablissement"), QStringLiteral("Lycée du Fleuve"));
        QCOMPARE(saved.textOr("arrete"), QString());
        QVERIFY(!saved.isNull("arrete"));
        QCOMPARE(saved.textOr("sous_province_educ"), QStringLiteral("Bumbu"));
        QCOMPARE(saved.textOr("utilisateur_uuid"), QStringLiteral("u"));
    }

    void formValidatesEveryStepAndReopensWithParents()
    {
        // Only the leaf "Latin-Grec" is stored, so its two parents must be ticked again on
        // opening. "Ancien niveau" is not among the form's levels and is dropped from what would
        // be saved.
        const SqlRow stored{{"uuid", "f"}, {"nom_etablissement", ""}, {"niveau_option", "Latin-Grec|Ancien niveau"},
                            {"province", "Kinshasa"}, {"latitude", 15.0}};
        auto* page = open(new StatistiqueEcoleFormPage(stored));
        // A whole number is shown with its decimal part.
        QCOMPARE(page->champ("latitude")->text(), QStringLiteral("15.0"));
        QVERIFY(page->niveauxSelectionnes().contains("Enseignement Sécondaire"));
        QVERIFY(page->niveauxSelectionnes().contains("Cycle des Humanités"));
        QCOMPARE(page->_niveauxAEnregistrer(), QStringList({"Latin-Grec"}));
        page->champ("longitude")->setText("4.3.2");
        saveShortcut(page);
        // The save is expected to be refused, so there is no change to wait for.
        runFor(50);
        QVERIFY(!closed(page));
        QCOMPARE(page->etape(), 0);
        // One save attempt marks both kinds of error at once: a number that can't be read and a
        // required choice left empty.
        QCOMPARE(page->champ("longitude")->errorText(), std::optional<QString>("Nombre invalide"));
        QCOMPARE(page->liste("Province éducationnelle")->erreur(), QStringLiteral("Champ obligatoire"));
        // Unticking secondary clears its cycles and options.
        page->_changerSelection("Enseignement Sécondaire", false);
        QVERIFY(page->_niveauxAEnregistrer().isEmpty());
        QVERIFY(!page->niveauxSelectionnes().contains("Latin-Grec"));
    }

    // "Enregistrer" on the last step with a bad figure on the first: that step comes back with the
    // field in view and the keyboard in it; then a missing name on the second step is found the same way.
    void formSaveLeadsToTheFirstError()
    {
        // A small window makes the form taller than its view, so bringing a field into view has to
        // be done by scrolling. The other required entries are filled so that the altitude is the
        // only error.
        auto* page = open(new StatistiqueEcoleFormPage(std::nullopt), 700, 520);
        choose(page->liste("Province"), "Kinshasa");
        choose(page->liste("Province éducationnelle"), "Funa");
        choose(page->liste("Sous-province éducationnelle"), "Bumbu");
        choose(page->liste("Régime de gestion"), "Privée (EPR)");
        page->champ("altitude")->setText("abc");
        page->champ("nom_etablissement")->setText("Lycée du Fleuve");
        page->_changerSelection("Enseignement primaire", true);
        page->stepper()->entete(2)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 2; }));

        QTest::mouseClick(page->suivantBouton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->etape() == 0; }));
        TextFormField* altitude = page->champ("altitude");
        QCOMPARE(altitude->errorText(), std::optional<QString>("Nombre invalide"));
        QVERIFY(waitUntil([&] { return altitude->input()->hasFocus(); }));
        // Qt gives the viewport of its scroll areas this object name. Climbing to it finds the
        // area that the field scrolls in.
        QWidget* viewport = altitude->parentWidget();
        while (viewport && viewport->objectName() != QLatin1String("qt_scrollarea_viewport"))
            viewport = viewport->parentWidget();
        QVERIFY(viewport);
        // The field's rectangle in the viewport's coordinates. It must lie wholly inside, so a
        // field cut at the edge fails.
        const QRect shown(altitude->mapTo(viewport, QPoint()), altitude->size());
        QVERIFY2(viewport->rect().contains(shown), "the field stands in view");
        QVERIFY(!closed(page));

        altitude->setText("310");
        page->champ("nom_etablissement")->setText("");
        page->stepper()->entete(2)->click();
        runFor(20);
        // The second attempt goes through the bar's save button, where the first used the last
        // step's main button; both must lead to the error.
        QTest::mouseClick(page->enregistrerBarre(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->etape() == 1; }));
        QVERIFY(waitUntil([&] { return page->champ("nom_etablissement")->input()->hasFocus(); }));
    }

    // "Terminer" with one field left blank, every other one filled: the step that holds it comes
    // to the front with the field in view and the keyboard in it, the messages as before.
    void pupilFinishLeadsToTheMissingField_data()
    {
        QTest::addColumn<QString>("blank");  // "room k", "total <key>" or "class k:j"
        QTest::addColumn<int>("step");
        // Indexes count from 0, so "room 2" is the third class and "class 3:2" the girls of the
        // fourth. The step is the one that holds the field.
        QTest::newRow("a room of the third class") << "room 2" << 1;
        QTest::newRow("the girls of the level") << "total nbre_eleve_fille" << 2;
        QTest::newRow("the girls of the last class") << "class 3:2" << 2;
    }

    void pupilFinishLeadsToTheMissingField()
    {
        QFETCH(QString, blank);
        QFETCH(int, step);
        auto* page = open(new SaisieStatistiquesEcolePage(kFiche, std::nullopt), 700, 520);
        choose(page->liste("Année scolaire"), "2025-2026");
        choose(page->liste("Trimestre"), "1 er Trimestre");
        choose(page->liste("Niveau ou option"), "Latin-Grec");
        QCOMPARE(page->salles().size(), 4);
        for (TextFormField* salle : page->salles())
            salle->setText("1");
        // The figures agree: 20 + 20 = 40, four classes of 10 make 40, and four times 5 makes 20
        // for boys and girls alike. No coherence question can come between the click and the
        // missing field.
        page->total("nbre_eleve")->setText("40");
        page->total("nbre_eleve_garcon")->setText("20");
        page->total("nbre_eleve_fille")->setText("20");
        for (const auto& triple : page->elevesParClasse())
            for (int k = 0; k < 3; ++k)
                triple[k]->setText(k == 0 ? "10" : "5");
        TextFormField* field = nullptr;
        // Everything after the first space: "class 3:2" gives "3:2", which is then cut at ':' into
        // class 3 and field 2.
        const QString where = blank.section(' ', 1);
        if (blank.startsWith("room"))
            field = page->salles()[where.toInt()];
        else if (blank.startsWith("total"))
            field = page->total(where);
        else
            field = page->elevesParClasse()[where.section(':', 0, 0).toInt()][where.section(':', 1).toInt()];
        field->setText("");
        page->stepper()->entete(2)->click();
        QVERIFY(waitUntil([&] { return page->etape() == 2; }));
        // Remembered to prove that the click moved the focus, and that the field did not have it
        // already.
        QWidget* before = QApplication::focusWidget();
        QTest::mouseClick(page->suivantBouton(), Qt::LeftButton);
        // Only the last message is checked, since others may come before it, as in
        // pupilFinishChecksInOrder().
        QVERIFY(waitUntil([&] { return !messages.isEmpty() && messages.last().text == "Complétez toutes les étapes avant de terminer."; }));
        QCOMPARE(page->etape(), step);
        QVERIFY(waitUntil([&] { return field->input()->hasFocus(); }));
        QVERIFY(field->input() != before);
        QWidget* viewport = field->parentWidget();
        while (viewport && viewport->objectName() != QLatin1String("qt_scrollarea_viewport"))
            viewport = viewport->parentWidget();
        QVERIFY(viewport);
        const QRect shown(field->mapTo(viewport, QPoint()), field->size());
        QVERIFY2(viewport->rect().contains(shown), "the field stands in view");
        QVERIFY(!closed(page));
        QCOMPARE(value("SELECT COUNT(*) FROM statistiques_ecole").toInt(), 0);
        // Saved only when a folder is set. replace() applies to the file name alone, turning the
        // spaces of the row's tag into underscores and leaving the folder as it is.
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(folder + QStringLiteral("/eleves_terminer_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
    }

    // With DORVEL_SCREENSHOTS set to a folder, each entry page is saved there, narrow and wide.
    void screenshots_data()
    {
        Screenshots::addWidths({{"narrow", 600}, {"wide", 1200}});
    }

    void screenshots()
    {
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        QFETCH(int, width);
        // Takes the whole window after a longer run, so that the step has settled. The name is
        // built from page, step and width, for example "fiche_0_600.png".
        auto shot = [&](QWidget* page, const QString& name, int etape) {
            Q_UNUSED(page);
            runFor(150);
            root->grab().save(QStringLiteral("%1/%2_%3_%4.png").arg(folder, name).arg(etape).arg(width));
        };
        auto* form = open(new StatistiqueEcoleFormPage(std::nullopt), width);
        form->_changerSelection("Enseignement Sécondaire", true);
        form->_changerSelection("Cycle des Humanités", true);
        for (int etape = 0; etape < 3; ++etape) {
            form->stepper()->entete(etape)->click();
            shot(form, "fiche", etape);
        }
        // Opening another page shows the window anew at the same width, so the three entries can
        // be pictured in one row of the test.
        auto* eleves = open(new SaisieStatistiquesEcolePage(kFiche, std::nullopt), width);
        choose(eleves->liste("Niveau ou option"), "Enseignement primaire");
        choose(eleves->liste("Trimestre"), "2 ème trimestre");
        for (int etape = 0; etape < 3; ++etape) {
            eleves->stepper()->entete(etape)->click();
            shot(eleves, "eleves", etape);
        }
        auto* personnel = open(new SaisieStatistiquesPersonnelPage(kFiche, std::nullopt), width);
        shot(personnel, "personnel", 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestSaisieStatistiques)
#include "test_saisie_statistiques.moc"
