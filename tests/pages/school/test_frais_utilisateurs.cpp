/*
 * Drives the school page's fees and users tabs with clicks and typed keys, then compares what the
 * widgets show with the rows the SQLite store holds. A page test starts from the school seeded by
 * addSchool, opens the page, sets filters and a tab, acts, and waits for the reload to finish
 * before it reads anything. A grid pointer does not outlive a reload, so it has to be taken again
 * after a save or a decision. Refused writes are produced by triggers and failed loads by dropped
 * tables, and both are put in place once the data needed beforehand has been read. A few cases
 * skip the page and exercise a dialog, the users tab or a static helper directly.
 */
#include "school_fixture.h"

#include "main/keys_left_on_the_page.h"

#include "pages/school/ajout_frais_dialog.h"
#include "pages/school/ajout_salle_dialog.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/ecole_detail_page.h"
#include "pages/school/frais_card.h"
#include "pages/school/modif_frais_dialog.h"
#include "pages/school/tab_frais.h"
#include "pages/school/tab_utilisateurs.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/material_colors.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text_form_field.h"
#include "support/screenshots.h"
#include "support/store_hold.h"
#include "support/store_sql.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// The uuids that addSchool inserts. The tests pass them to the page as filter choices and expect
// them back as foreign keys, so seed and expectation stay tied through these names.
const QString kEcole = QStringLiteral("e-umoja");
const QString kAnnee = QStringLiteral("an-2024");
const QString kSection = QStringLiteral("s-sci");
const QString kClasse = QStringLiteral("c-1a");

} // namespace

// The fee dialogs with the rows they write at the filters' level, and the users tab with its
// approvals and refusals.
class TestFraisUtilisateurs : public QObject, private SchoolFixture {
    Q_OBJECT

private:
    // Puts the page at the bottom of the navigator with the administrator role and returns it once
    // its filters have loaded and it has settled. A wait that fails gives null, which is why
    // callers check the result before touching the page.
    EcoleDetailPage* showPage()
    {
        EcoleAvecRole ecole;
        ecole.uuid = kEcole;
        ecole.nom = QStringLiteral("Institut Umoja");
        ecole.role = RoleUtilisateur::administrateur;
        auto* page = new EcoleDetailPage(ecole);
        showRoot(root, page, {1280, 860}, messages);
        if (!waitUntil([&] { return !page->chargementFiltres() && settled(page); }))
            return nullptr;
        return page;
    }

    // The page opened from the schools home, as the back arrow needs.
    EcoleDetailPage* pushPage()
    {
        // Differs from showPage in the route below: an empty widget is shown first and the page is
        // pushed over it, so there is somewhere to go back to. The wait also covers the back
        // arrow, which the focus test needs to be present.
        EcoleAvecRole ecole;
        ecole.uuid = kEcole;
        ecole.nom = QStringLiteral("Institut Umoja");
        ecole.role = RoleUtilisateur::administrateur;
        auto* page = new EcoleDetailPage(ecole);
        showRoot(root, new QWidget, {1280, 860}, messages);
        auto pushed = root->navigator()->push(page);
        // The value returned by push lives until this method returns and is not waited on; the
        // macro only silences the unused variable warning.
        Q_UNUSED(pushed);
        if (!waitUntil([&] { return !page->chargementFiltres() && settled(page) && backArrow(page); }))
            return nullptr;
        return page;
    }

    // Replaces the three texts by clearing each field and typing key by key, so whatever the field
    // does while the user types, such as upper-casing the currency, happens here too. An empty
    // text leaves its field blank, since no key is then sent.
    static void fill(FraisDialog* dialog, const QString& nom, const QString& cout, const QString& sigle)
    {
        // The first pair spells out its type and so fixes the element type of the list; the two
        // bare braces after it convert to that type.
        for (auto [field, text] : {std::pair{dialog->nomField(), nom}, {dialog->coutField(), cout}, {dialog->sigleField(), sigle}}) {
            field->input()->clear();
            QTest::keyClicks(field->input(), text);
        }
    }

    // Goes through the button and not through _enregistrer, so a disabled button would save
    // nothing and the test would notice.
    static void save(FraisDialog* dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    }

    // Inserts a user, a role and the assignment linking them to the school, with uuids derived
    // from the user's: "u-b" gives role "d-u-b" and assignment "a-u-b". A null date makes the
    // assignment a pending request. The assignment's id 4 and sync 9 are starting values that the
    // decision tests compare against, so changing them here breaks those tests.
    void addUser(const QString& uuid, const QString& nom, const QString& role, const QVariant& date)
    {
        row(QStringLiteral("dorvel_utilisateur"), {{"uuid", uuid}, {"id", 1}, {"sync", 5}, {"nom", nom}, {"email", nom + "@ecole.cd"}});
        // One role row per user, even when names repeat: thirty teachers get thirty "Enseignant"
        // rows without clashing on the uuid.
        const QString droit = QStringLiteral("d-") + uuid;
        row(QStringLiteral("dorvel_droit"), {{"uuid", droit}, {"id", 1}, {"nom", role}});
        row(QStringLiteral("dorvel_affectation"), {{"uuid", QStringLiteral("a-") + uuid}, {"id", 4}, {"sync", 9}, {"ecole_uuid", kEcole},
                                                   {"droit_uuid", droit}, {"utilisateur_uuid", uuid}, {"date_affectation", date}});
    }

    // Every later insert into or update of the table fails as a full disk would.
    static void refuseWrites(const QString& table)
    {
        // A SQLite trigger answers to a single event, hence one per event, named like
        // refus_dorvel_frais_INSERT; failedWriteKeepsTheDialog drops them by that same pattern.
        // RAISE(ABORT) undoes the statement and hands "disque plein" back as the error text, which
        // the tests look for in the message shown. Reads and deletes still work.
        for (const char* event : {"INSERT", "UPDATE"})
            StoreSql::execute(QStringLiteral("CREATE TRIGGER refus_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                                  .arg(table, QLatin1String(event)));
    }

    // Seeds one school with one year, one section and one class. Waits elsewhere test that
    // classes().size() is 1 after the section is chosen, so a second class in this section would
    // make them time out.
    static void addSchool()
    {
        row(QStringLiteral("dorvel_ecole"), {{"uuid", kEcole}, {"id", 1}, {"sync", 0}, {"nom", "Institut Umoja"}});
        row(QStringLiteral("dorvel_annee_scolaire"), {{"uuid", kAnnee}, {"id", 1}, {"sync", 1}, {"annee", "2024-2025"}});
        row(QStringLiteral("dorvel_section"), {{"uuid", kSection}, {"id", 1}, {"sync", 1}, {"nom", "Scientifique"}});
        // The section row carries no school of its own; this link row is what ties it to kEcole.
        row(QStringLiteral("dorvel_section_ecole"), {{"uuid", "se"}, {"id", 1}, {"sync", 0}, {"ecole_uuid", kEcole}, {"section_uuid", kSection}});
        row(QStringLiteral("dorvel_classe"), {{"uuid", kClasse}, {"id", 1}, {"sync", 1}, {"section_uuid", kSection}, {"nom", "1ère A"}});
    }

private Q_SLOTS:
    // Qt Test calls this once, before the first test and so before any widget of these tests is
    // built.
    void initTestCase()
    {
        MyApp::configureToolkit();
    }

    // Runs before each test function and again before each of its data rows, so the seed is
    // inserted anew each time. Tests that drop a table do not restore it and count on this start
    // and on cleanup to keep that from reaching the next one.
    void init()
    {
        startTest(addSchool);
    }

    // Qt Test also calls this when a QVERIFY or QCOMPARE has left the test early, so tests need no
    // closing code of their own.
    void cleanup()
    {
        endTest();
    }

    // The fees tab of the year, section and class chosen, once its cards are built.
    static LazyCardGrid* feesOfTheClass(EcoleDetailPage* page, int cards)
    {
        // The order year, section, class, tab matters: the class is chosen only after the
        // section's class list has arrived. Although this method stands among the slots, Qt Test
        // does not run it as a test, because it takes parameters.
        page->_onAnneeChanged(kAnnee);
        auto section = page->_onSectionChanged(kSection);
        if (!waitUntil([&] { return page->classes().size() == 1 && settled(page); }))
            return nullptr;
        auto classe = page->_onClasseChanged(kClasse);
        if (!waitUntil([&] { return settled(page); }))
            return nullptr;
        page->choisirOnglet(2);
        if (!waitUntil([&] { return page->tabFrais() && page->tabFrais()->grid(); }))
            return nullptr;
        // Read only now that the tab has a grid. The pointer holds until the tab next rebuilds its
        // cards, so a caller that saves something must ask the tab for its grid again.
        LazyCardGrid* grid = page->tabFrais()->grid();
        // The grid builds its cards lazily, so its existence does not mean that the cards are
        // there. The count must match exactly: with two fees in the store, asking for one card
        // ends in null unless the wait happens to catch the grid halfway.
        return waitUntil([&] { return grid->builtCount() == cards; }) ? grid : nullptr;
    }

    // The expected list follows the columns of the cost row. A null section or class in it means
    // that the column must be null, which is how a cost reaches wider than one class.
    void addingAFeeWritesItsCostAtTheFiltersLevel_data()
    {
        QTest::addColumn<int>("level");  // 0 year only, 1 section, 2 class
        QTest::addColumn<QString>("cout");
        QTest::addColumn<QVariantList>("expected");  // section, class, cost, currency; empty: no cost row
        QTest::newRow("year: whole school") << 0 << "1500" << QVariantList{QVariant(), QVariant(), 1500, "USD"};
        // A negative cost is accepted as it stands. At this level the class stays null, so the row
        // covers the section as a whole.
        QTest::newRow("section") << 1 << "-5" << QVariantList{kSection, QVariant(), -5, "USD"};
        QTest::newRow("class") << 2 << "20000" << QVariantList{kSection, kClasse, 20000, "USD"};
        // The test types "usd" in this row too: without a cost, the currency is dropped along with
        // it and no cost row may appear.
        QTest::newRow("no cost, no currency kept") << 2 << "" << QVariantList{};
    }

    // Sets the filters down to the level asked for, adds a fee through the dialog and compares the
    // two tables written. The fee row has no level of its own; the filters in force end up in the
    // cost row.
    void addingAFeeWritesItsCostAtTheFiltersLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, cout);
        QFETCH(QVariantList, expected);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        page->_onAnneeChanged(kAnnee);
        // The levels nest: level 2 passes through this block as well, because the class list it
        // needs comes from the section.
        if (level >= 1) {
            auto section = page->_onSectionChanged(kSection);
            QVERIFY(waitUntil([&] { return page->classes().size() == 1 && settled(page); }));
        }
        if (level >= 2) {
            auto classe = page->_onClasseChanged(kClasse);
            QVERIFY(waitUntil([&] { return settled(page); }));
        }
        page->choisirOnglet(2);
        QVERIFY(waitUntil([&] { return page->tabFrais() && settled(page); }));
        QTest::mouseClick(page->tabFrais()->ajouterButton(), Qt::LeftButton);
        auto* dialog = waitForDialog<AjoutFraisDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nouveau frais"));
        // The blanks around the name are typed on purpose. The field keeps them and only
        // capitalises the first letter, giving "  Minerval "; they disappear at the save, where
        // the stored name is "Minerval".
        fill(dialog, QStringLiteral("  minerval "), cout, QStringLiteral("usd"));
        QCOMPARE(dialog->sigleField()->text(), QStringLiteral("USD"));  // upper-cased as typed
        QCOMPARE(dialog->nomField()->text(), QStringLiteral("  Minerval "));
        save(dialog);
        // The fee appearing in the page's own list shows that the write and the reload that
        // follows it are done, so the queries below do not run too early.
        QVERIFY(waitUntil([&] { return page->frais().size() == 1 && settled(page); }));
        const SqlRows fees = StoreSql::query(QStringLiteral("SELECT uuid, nom, ecole_uuid, sync FROM dorvel_frais"));
        QCOMPARE(fees.size(), 1);
        QCOMPARE(fees.first().text(QStringLiteral("nom")), std::optional<QString>(QStringLiteral("Minerval")));
        // A fee that has just been added carries sync 0, where the fees seeded by other tests
        // start from 4.
        QCOMPARE(fees.first().integer(QStringLiteral("sync")), std::optional<qint64>(0));
        const SqlRows costs = StoreSql::query(QStringLiteral(
            "SELECT annee_scolaire_uuid, section_uuid, classe_uuid, cout, sigle_monnaie FROM dorvel_cout_frais"));
        // The row without a cost ends here: the fee exists, the cost table is empty, and the
        // card's text has nothing to be compared with.
        if (expected.isEmpty()) {
            QVERIFY(costs.isEmpty());
            return;
        }
        QCOMPARE(costs.size(), 1);
        const SqlRow& cost = costs.first();
        QCOMPARE(cost.value("annee_scolaire_uuid"), QVariant(kAnnee));
        // toString turns a null into an empty text, so this line alone would accept an empty uuid
        // in place of a null. The isNull comparison that follows tells the two apart.
        QCOMPARE(cost.value("section_uuid").toString(), expected[0].toString());
        QCOMPARE(cost.isNull("section_uuid"), expected[0].isNull());
        QCOMPARE(cost.isNull("classe_uuid"), expected[1].isNull());
        QCOMPARE(cost.real("cout"), std::optional<double>(expected[2].toDouble()));
        QCOMPARE(cost.value("sigle_monnaie").toString(), expected[3].toString());
        // The card shows the cost that applies.
        QCOMPARE(FraisCard::coutText(page->frais().first()), cout + QStringLiteral(" USD"));
    }

    // Both texts contain digits that a looser reading could turn into 12 or 1500; they must be
    // refused and not shortened or joined.
    void aCostThatIsNotWholeIsRefusedKeepingTheTexts_data()
    {
        QTest::addColumn<QString>("cout");
        QTest::newRow("decimal") << "12.5";
        QTest::newRow("blank inside") << "1 500";
    }

    // The dialog stands alone here, with no page behind it, so the outcome is read from answer()
    // and from its visibility and not from the store.
    void aCostThatIsNotWholeIsRefusedKeepingTheTexts()
    {
        QFETCH(QString, cout);
        AjoutFraisDialog dialog;
        dialog.show();
        fill(&dialog, QStringLiteral("Minerval"), cout, QStringLiteral("CDF"));
        dialog._enregistrer();
        // A refusal shows in two ways: the dialog is still open and it holds no answer. The error
        // sits on the cost field, and the text typed is left for the user to correct.
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.answer());
        QCOMPARE(dialog.coutField()->errorText(), std::optional<QString>(FraisDialog::kCoutInvalide));
        QCOMPARE(dialog.coutField()->text(), cout);
        QCOMPARE(dialog.nomField()->text(), QStringLiteral("Minerval"));
        // Corrected, it saves.
        dialog.coutField()->input()->clear();
        QTest::keyClicks(dialog.coutField()->input(), QStringLiteral("12"));
        // Checked before the second save: typing in the field is enough to remove the error,
        // without waiting for another attempt.
        QVERIFY(!dialog.coutField()->errorText());
        dialog._enregistrer();
        QVERIFY(dialog.answer());
        QCOMPARE(dialog.answer()->cout, std::optional<qint64>(12));
    }

    // A name made of blanks counts as no name. Unlike a malformed cost, it does not keep the
    // dialog open: the dialog closes and gives no answer, so its caller has nothing to write.
    void aBlankNameWritesNothing()
    {
        AjoutFraisDialog dialog;
        dialog.show();
        fill(&dialog, QStringLiteral("   "), QStringLiteral("10"), QStringLiteral("USD"));
        dialog._enregistrer();
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.answer());
    }

    void modifyingStartsFromTheCostThatAppliesAndWritesItsLevel()
    {
        // A school-wide cost of 1500.7 USD for the year.
        row(QStringLiteral("dorvel_frais"), {{"uuid", "f-1"}, {"id", 1}, {"sync", 4}, {"ecole_uuid", kEcole}, {"nom", "Minerval"}});
        // This row leaves section and class null, so it applies to the whole school for the year.
        // "Tenue", below, gets no cost row at all, which the last part of the test relies on.
        row(QStringLiteral("dorvel_cout_frais"), {{"uuid", "cf-1"}, {"id", 1}, {"sync", 4}, {"frais_uuid", "f-1"},
                                                  {"annee_scolaire_uuid", kAnnee}, {"cout", 1500.7}, {"sigle_monnaie", "USD"}});
        row(QStringLiteral("dorvel_frais"), {{"uuid", "f-2"}, {"id", 2}, {"sync", 4}, {"ecole_uuid", kEcole}, {"nom", "Tenue"}});
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        // The class is chosen although no cost belongs to it. The dialog therefore opens on a cost
        // inherited from the school, and any cost written from here goes to the class.
        LazyCardGrid* grid = feesOfTheClass(page, 2);
        QVERIFY(grid);
        auto* minerval = qobject_cast<FraisCard*>(grid->cardAt(0));
        QTest::mouseClick(minerval->modifierButton(), Qt::LeftButton);
        auto* dialog = waitForDialog<ModifFraisDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Modifier le frais"));
        QCOMPARE(dialog->nomField()->text(), QStringLiteral("Minerval"));
        // The stored 1500.7 appears as 1500: the fraction is cut and not rounded, which would give
        // 1501. The field takes whole numbers only.
        QCOMPARE(dialog->coutField()->text(), QStringLiteral("1500"));
        QCOMPARE(dialog->sigleField()->text(), QStringLiteral("USD"));
        // Saved unchanged, it writes nothing: the class keeps the school's cost, whatever it becomes.
        QPointer<ModifFraisDialog> unchanged(dialog);
        save(dialog);
        // The dialog may be deleted or merely hidden once it closes; the QPointer turns null in
        // the first case, so either counts as closed.
        QVERIFY(waitUntil([&] { return !unchanged || !unchanged->isVisible(); }));
        // Still the school's row alone. Had the save written what the fields show, the class would
        // now own a copy at 1500, cut off from later changes to the school's cost.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_cout_frais")).size(), 1);
        // The sync value is the one seeded, so the fee itself was not touched either.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT sync FROM dorvel_frais WHERE uuid = 'f-1'")).first().integer("sync"),
                 std::optional<qint64>(4));
        // The grid is read from the tab again in each round, since the one held in the variable
        // above may have been replaced when the dialog closed.
        QVERIFY(waitUntil([&] { return settled(page) && page->tabFrais()->grid() && page->tabFrais()->grid()->builtCount() == 2; }));

        // A cost typed becomes the class's own; the currency left alone stays the school's.
        QTest::mouseClick(qobject_cast<FraisCard*>(page->tabFrais()->grid()->cardAt(0))->modifierButton(), Qt::LeftButton);
        dialog = waitForDialog<ModifFraisDialog>();
        QVERIFY(dialog);
        dialog->coutField()->input()->clear();
        QTest::keyClicks(dialog->coutField()->input(), QStringLiteral("1600"));
        save(dialog);
        // The second row is the class's own, inserted beside cf-1. Waiting for a count of 2 also
        // proves that the school's row was not removed or moved.
        QVERIFY(waitUntil([&] { return StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_cout_frais")).size() == 2; }));
        // The school's row has null in both columns and cannot match an equality test, so this
        // finds the class's row only.
        const SqlRows classCost = StoreSql::query(QStringLiteral(
            "SELECT cout, sigle_monnaie, sync FROM dorvel_cout_frais WHERE classe_uuid = ? AND section_uuid = ?"),
            {kClasse, kSection});
        QCOMPARE(classCost.size(), 1);
        QCOMPARE(classCost.first().real("cout"), std::optional<double>(1600));
        // A null and not a copied "USD": the class's row records what was typed at its level and
        // leaves the currency to the row above.
        QVERIFY(classCost.first().isNull("sigle_monnaie"));
        QVERIFY(waitUntil([&] { return settled(page); }));

        // Renamed with the cost and currency emptied: the name changes, the cost rows stay.
        QVERIFY(waitUntil([&] { return page->tabFrais()->grid() && page->tabFrais()->grid()->builtCount() == 2; }));
        // The second card is "Tenue", the fee without any cost row, so its dialog opens with cost
        // and currency blank.
        auto* tenue = qobject_cast<FraisCard*>(page->tabFrais()->grid()->cardAt(1));
        QTest::mouseClick(tenue->modifierButton(), Qt::LeftButton);
        dialog = waitForDialog<ModifFraisDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->coutField()->text(), QString());
        QCOMPARE(dialog->sigleField()->text(), QString());
        fill(dialog, QStringLiteral("Tenue scolaire"), QString(), QString());
        save(dialog);
        QVERIFY(waitUntil([&] {
            return StoreSql::query(QStringLiteral("SELECT nom FROM dorvel_frais WHERE uuid = 'f-2'")).first().text("nom")
                   == QStringLiteral("Tenue scolaire");
        }));
        // The count stays at 2: blank fields on a fee that had no cost create nothing.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_cout_frais")).size(), 2);
        // The rename takes sync from the seeded 4 to 0, the same value as a newly added fee.
        // Compare with the unchanged save above, which left it at 4.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT sync FROM dorvel_frais WHERE uuid = 'f-2'")).first().integer("sync"),
                 std::optional<qint64>(0));
    }

    // At the class, the currency shown is the school's: cleared there, the dialog writes nothing
    // (the name typed neither), says why and keeps what was typed; "Annuler" closes it.
    void clearingACurrencyOfALevelAboveIsRefusedKeepingTheTexts()
    {
        // The cost and its currency belong to the whole school, while the dialog is opened with a
        // class chosen: the currency shown is therefore inherited.
        row(QStringLiteral("dorvel_frais"), {{"uuid", "f-1"}, {"id", 1}, {"sync", 4}, {"ecole_uuid", kEcole}, {"nom", "Minerval"}});
        row(QStringLiteral("dorvel_cout_frais"), {{"uuid", "cf-1"}, {"id", 1}, {"sync", 4}, {"frais_uuid", "f-1"},
                                                  {"annee_scolaire_uuid", kAnnee}, {"cout", 1500}, {"sigle_monnaie", "USD"}});
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        LazyCardGrid* grid = feesOfTheClass(page, 1);
        QVERIFY(grid);
        QTest::mouseClick(qobject_cast<FraisCard*>(grid->cardAt(0))->modifierButton(), Qt::LeftButton);
        // Held through a QPointer because a successful save, or one wrongly accepted, may delete
        // the dialog while the waits below still look at it.
        QPointer<ModifFraisDialog> dialog = waitForDialog<ModifFraisDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->sigleField()->text(), QStringLiteral("USD"));
        // The name changes and the cost stays as it was, so clearing the currency is the one thing
        // that can be refused here.
        fill(dialog, QStringLiteral("Minerval annuel"), QStringLiteral("1500"), QString());
        save(dialog);
        QVERIFY(waitUntil([&] { return dialog && dialog->sigleField()->errorText(); }));
        QCOMPARE(*dialog->sigleField()->errorText(),
                 QStringLiteral("Cette devise est celle d'un niveau supérieur : elle ne peut être effacée qu'à ce niveau."));
        QVERIFY(dialog->isVisible());
        // The button has to be usable again after the refusal, otherwise the user could correct
        // the currency but not save.
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled());
        QCOMPARE(dialog->nomField()->text(), QStringLiteral("Minerval annuel"));
        QCOMPARE(dialog->sigleField()->text(), QString());
        // Name and sync are compared together: the new name must not be written on its own while
        // the currency is refused.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT nom, sync FROM dorvel_frais")),
                 SqlRows({SqlRow{{"nom", "Minerval"}, {"sync", qint64(4)}}}));
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid, sigle_monnaie, sync FROM dorvel_cout_frais")),
                 SqlRows({SqlRow{{"uuid", "cf-1"}, {"sigle_monnaie", "USD"}, {"sync", qint64(4)}}}));

        // The currency typed back, the rest of what was typed is saved.
        QTest::keyClicks(dialog->sigleField()->input(), QStringLiteral("USD"));
        // As with the cost field, typing removes the error before any new save.
        QVERIFY(!dialog->sigleField()->errorText());
        QTest::keyClick(dialog->sigleField()->input(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        QVERIFY(waitUntil([&] { return settled(page); }));
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT nom FROM dorvel_frais")),
                 SqlRows({SqlRow{{"nom", "Minerval annuel"}}}));
        // Cost and currency are again equal to the inherited ones, so only the name is written:
        // cf-1 remains the single cost row and the class gets none.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid, sigle_monnaie FROM dorvel_cout_frais")),
                 SqlRows({SqlRow{{"uuid", "cf-1"}, {"sigle_monnaie", "USD"}}}));
        QCOMPARE(page->frais().first().text(QStringLiteral("sigle_monnaie")), std::optional<QString>(QStringLiteral("USD")));
    }

    // Follows one approval and one refusal from the click to the stored row. Both keep the
    // assignment in the table, and the signs of its id and sync tell them apart.
    void usersTabApprovesAndRefuses()
    {
        addUser(QStringLiteral("u-a"), QStringLiteral("Amani"), QStringLiteral("Administrateur"), "2024-01-02");
        addUser(QStringLiteral("u-b"), QStringLiteral("Bijou"), QStringLiteral("Enseignant"), QVariant());
        // The empty name makes the card fall back to "?" as its initial. The role places this user
        // last: accented "É" sorts after plain "E", so "Élève" follows "Enseignant".
        addUser(QStringLiteral("u-c"), QStringLiteral(""), QStringLiteral("Élève"), QVariant());
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        page->choisirOnglet(3);
        QVERIFY(waitUntil([&] { return page->tabUtilisateurs() && !page->tabUtilisateurs()->enChargement(); }));
        TabUtilisateurs* tab = page->tabUtilisateurs();
        QCOMPARE(tab->utilisateurs().size(), 3);
        QCOMPARE(tab->body()->findChild<QLabel*>(QStringLiteral("utilisateursCompte"))->text(), QStringLiteral("3 utilisateurs"));
        auto* grid = tab->body()->findChild<LazyCardGrid*>();
        // Finished loading is not enough, because the cards come after the data; cardAt is used
        // once all three are built.
        QVERIFY(waitUntil([&] { return grid->builtCount() == 3; }));
        // Ordered by role name: Administrateur, Enseignant, Élève.
        QWidget* eleveCard = grid->cardAt(2);
        QCOMPARE(eleveCard->findChild<QLabel*>(QStringLiteral("utilisateurInitiale"))->text(), QStringLiteral("?"));
        // Amani already has an assignment date, so the card offers no approval and shows the
        // approved label instead.
        QVERIFY(!grid->cardAt(0)->findChild<QPushButton*>(QStringLiteral("approuverButton")));
        QCOMPARE(grid->cardAt(0)->findChild<QLabel*>(QStringLiteral("statutPill"))->text(), QStringLiteral("Rôle approuvé"));

        QTest::mouseClick(grid->cardAt(1)->findChild<QPushButton*>(QStringLiteral("approuverButton")), Qt::LeftButton);
        // All three conditions are needed before the store is read: the reload is over, nobody has
        // left the list, and the second user, whose place does not change, now has a date.
        QVERIFY(waitUntil([&] {
            return !tab->enChargement() && tab->utilisateurs().size() == 3
                   && !tab->utilisateurs().at(1).isNull(QStringLiteral("date_affectation"));
        }));
        // Approval fills in a ten-character date, of the length of "2024-01-02", and turns sync
        // from 9 to -9. The id keeps its 4.
        const SqlRow approved = StoreSql::query(QStringLiteral("SELECT date_affectation, sync, id FROM dorvel_affectation WHERE uuid = 'a-u-b'")).first();
        QCOMPARE(approved.text("date_affectation")->size(), 10);
        QCOMPARE(approved.integer("sync"), std::optional<qint64>(-9));
        QCOMPARE(approved.integer("id"), std::optional<qint64>(4));

        // The approval reloaded the tab, so the grid is looked up again before a card is clicked.
        grid = tab->body()->findChild<LazyCardGrid*>();
        QVERIFY(waitUntil([&] { return grid && grid->builtCount() == 3; }));
        QTest::mouseClick(grid->cardAt(2)->findChild<QPushButton*>(QStringLiteral("refuserButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !tab->enChargement() && tab->utilisateurs().size() == 2; }));
        // A refused request leaves the list but not the table. Its id goes from 4 to -4 and its
        // sync from 9 to -9, so the row can still be found by uuid.
        const SqlRow refused = StoreSql::query(QStringLiteral("SELECT sync, id FROM dorvel_affectation WHERE uuid = 'a-u-c'")).first();
        QCOMPARE(refused.integer("id"), std::optional<qint64>(-4));
        QCOMPARE(refused.integer("sync"), std::optional<qint64>(-9));
        QCOMPARE(tab->body()->findChild<QLabel*>(QStringLiteral("utilisateursCompte"))->text(), QStringLiteral("2 utilisateurs"));
    }

    // After "Approuver" or a fee saved, both by the keyboard, the focus stays in the tab it was
    // in, not on the app bar's back arrow: Space there again leaves nothing.
    void focusStaysInTheContentAfterADecisionOrASave_data()
    {
        QTest::addColumn<bool>("approval");
        QTest::newRow("approval") << true;
        QTest::newRow("fee saved") << false;
    }

    void focusStaysInTheContentAfterADecisionOrASave()
    {
        QFETCH(bool, approval);
        // Both the pending request and the fee are seeded whichever case runs; the flag decides
        // which of them is acted on.
        addUser(QStringLiteral("u-b"), QStringLiteral("Bijou"), QStringLiteral("Enseignant"), QVariant());
        row(QStringLiteral("dorvel_frais"), {{"uuid", "f-1"}, {"id", 1}, {"sync", 4}, {"ecole_uuid", kEcole}, {"nom", "Minerval"}});
        // pushPage and not showPage: without a route below there would be no back arrow for the
        // focus to land on, and the test would prove nothing.
        EcoleDetailPage* page = pushPage();
        QVERIFY(page);
        // Keyboard focus needs an active window, so the test stops here if the window cannot be
        // activated.
        QVERIFY(activate());
        QWidget* content = nullptr;
        if (approval) {
            page->choisirOnglet(3);
            // Read once, straight after the tab is chosen. A null here would make the wait below
            // fail and not crash, as the lambda tests the pointer first.
            TabUtilisateurs* tab = page->tabUtilisateurs();
            QVERIFY(waitUntil([&] { return tab && tab->grille() && tab->grille()->builtCount() == 1; }));
            auto* approve = tab->grille()->cardAt(0)->findChild<QPushButton*>(QStringLiteral("approuverButton"));
            approve->setFocus(Qt::TabFocusReason);
            QTest::keyClick(approve, Qt::Key_Space);
            // The focused button belongs to a card that the reload replaces, which is how the
            // focus could get lost. The wait therefore lasts until the new grid has its card.
            QVERIFY(waitUntil([&] { return !tab->enChargement() && !tab->utilisateurs().first().isNull("date_affectation")
                                           && tab->grille() && tab->grille()->builtCount() == 1; }));
            content = tab;
        } else {
            // The QPointer doubles as a signal: it turns null when the page discards this grid,
            // and the wait after the save uses that to know that the cards were rebuilt.
            const QPointer<LazyCardGrid> grid = feesOfTheClass(page, 1);
            QVERIFY(grid);
            QToolButton* modifier = qobject_cast<FraisCard*>(grid->cardAt(0))->modifierButton();
            modifier->setFocus(Qt::TabFocusReason);
            QTest::keyClick(modifier, Qt::Key_Space);
            QPointer<ModifFraisDialog> dialog = waitForDialog<ModifFraisDialog>();
            QVERIFY(dialog);
            dialog->coutField()->input()->clear();
            QTest::keyClicks(dialog->coutField()->input(), QStringLiteral("1600"));
            // Enter is pressed in the currency field, the last one, although the cost is what
            // changed; the save takes all the fields.
            QTest::keyClick(dialog->sigleField()->input(), Qt::Key_Return);
            QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
            QVERIFY(waitUntil([&] { return settled(page) && !grid && page->tabFrais()->grid()
                                           && page->tabFrais()->grid()->builtCount() == 1; }));
            content = page->tabFrais();
        }
        // Gives the event loop some time, so that a focus change arriving late is seen by the
        // check and not missed.
        runFor(100);
        // The helper returns a description of what went wrong, or an empty text when the keys
        // stayed in the content, so the failure message explains itself.
        const QString keys = keysLeftOnThePage(*root, page, content, Qt::Key_Space);
        QVERIFY2(keys.isEmpty(), qPrintable(keys));
    }

    // The second column says how many users remain, and the test also uses it to know which case
    // it is in: 30 means approved, 29 refused.
    void usersListKeepsItsPlaceAfterADecision_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("usersAfter");
        QTest::newRow("approval") << "approuverButton" << 30;
        QTest::newRow("refusal") << "refuserButton" << 29;
    }

    // Thirty pending requests, the list scrolled down: a decision leaves it where it was, each
    // card at its place on screen, so the next click lands where the user aims.
    void usersListKeepsItsPlaceAfterADecision()
    {
        QFETCH(QString, button);
        QFETCH(int, usersAfter);
        // Numbers are padded to two digits, "u-01" to "u-30", so that sorting them as text gives
        // the same order as counting.
        for (int i = 1; i <= 30; ++i)
            addUser(QStringLiteral("u-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Parent %1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Enseignant"), QVariant());
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        page->choisirOnglet(3);
        TabUtilisateurs* tab = page->tabUtilisateurs();
        QVERIFY(waitUntil([&] { return tab && tab->grille() && tab->grille()->builtCount() > 0; }));
        QPointer<LazyCardGrid> grid = tab->grille();
        // The place is taken once the grid stands beside the side panel, at its width.
        QVERIFY(waitUntil([&] { return grid->mapTo(grid->window(), QPoint()).x() >= page->panel()->width(); }));
        // Scrolls to 816 pixels. The index is the second card of the sixth row whatever the column
        // count: with three columns, 5 * 3 + 1 = 16.
        const int place = 4 * 204;
        grid->verticalScrollBar()->setValue(place);
        const int index = 5 * grid->columns() + 1;
        // Cards away from the visible part may not be built yet, so the test waits for this one
        // before asking for its position.
        QVERIFY(waitUntil([&] { return grid->cardAt(index) && grid->cardAt(index)->isVisible(); }));
        const QRect where = grid->cardAt(index)->geometry();
        // The uuid is kept as text, because the card that carries it is destroyed by the reload.
        const QString decided = grid->cardAt(index)->property("affectationUuid").toString();

        QTest::mouseClick(grid->cardAt(index)->findChild<QPushButton*>(button), Qt::LeftButton);
        // A null grid pointer proves that the old cards are gone. Without that condition, an
        // approval could pass on the old grid, since the number of users does not change.
        QVERIFY(waitUntil([&] { return !grid && tab->grille() && tab->utilisateurs().size() == usersAfter
                                       && tab->grille()->cardAt(index); }));
        grid = tab->grille();
        // Once the new grid is laid out at the tab's width.
        QVERIFY(waitUntil([&] { return grid->cardAt(index) && grid->cardAt(index)->geometry() == where; }));
        // Read without waiting: by the time the card is back at its position, the scroll bar must
        // already hold the old value.
        QCOMPARE(grid->verticalScrollBar()->value(), place);
        QWidget* card = grid->cardAt(index);
        // Approved, the same request stays under the pointer; refused, the next one takes its place.
        QCOMPARE(card->property("affectationUuid").toString() == decided, usersAfter == 30);
        if (usersAfter == 30)
            QCOMPARE(card->findChild<QLabel*>(QStringLiteral("statutPill"))->text(), QStringLiteral("Rôle approuvé"));
    }

    // One parent asking for two children (and for a pupil this store does not hold): each card
    // names its child, and approving one approves that child's request only.
    void usersTabNamesTheChildOfEachParentRequest()
    {
        // A teacher is added as the counterpart: this card must have no line about a child.
        addUser(QStringLiteral("u-b"), QStringLiteral("Bijou"), QStringLiteral("Enseignant"), QVariant());
        row(QStringLiteral("dorvel_utilisateur"), {{"uuid", "u-p"}, {"id", 2}, {"sync", 5}, {"nom", "Mama Neema"}});
        row(QStringLiteral("dorvel_droit"), {{"uuid", "d-par"}, {"id", 2}, {"nom", "Parent"}});
        // Anne has all three names and a class for the year; Paul lacks a middle name and a class.
        // The lines expected below differ accordingly.
        row(QStringLiteral("dorvel_eleve"), {{"uuid", "el-a"}, {"id", 1}, {"nom", "Kasongo"}, {"postnom", "Ilunga"}, {"prenom", "Anne"}});
        row(QStringLiteral("dorvel_eleve"), {{"uuid", "el-b"}, {"id", 2}, {"nom", "Kasongo"}, {"prenom", "Paul"}});
        row(QStringLiteral("dorvel_eleve_salle_annee"), {{"uuid", "esa-a"}, {"id", 1}, {"eleve_uuid", "el-a"}, {"annee_scolaire_uuid", kAnnee},
                                                          {"ecole_uuid", kEcole}, {"classe_uuid", kClasse}});
        // Three requests by the same user with the same role and the same id 5; only their uuid
        // and the pupil in code differ. "el-absent" matches no pupil row.
        for (const auto& [uuid, code] : {std::pair{"a-anne", "el-a"}, {"a-paul", "el-b"}, {"a-loin", "el-absent"}})
            row(QStringLiteral("dorvel_affectation"), {{"uuid", uuid}, {"id", 5}, {"sync", 9}, {"ecole_uuid", kEcole}, {"droit_uuid", "d-par"},
                                                       {"utilisateur_uuid", "u-p"}, {"code", code}});
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        page->choisirOnglet(3);
        QVERIFY(waitUntil([&] { return page->tabUtilisateurs() && !page->tabUtilisateurs()->enChargement(); }));
        TabUtilisateurs* tab = page->tabUtilisateurs();
        auto* grid = tab->body()->findChild<LazyCardGrid*>();
        QVERIFY(waitUntil([&] { return grid->builtCount() == 4; }));
        QMap<QString, QString> concernes;  // by assignment
        QWidget* anneCard = nullptr;
        for (int i = 0; i < 4; ++i) {
            QWidget* card = grid->cardAt(i);
            auto* enfant = card->findChild<ElidedLabel*>(QStringLiteral("utilisateurEnfant"));
            const QString affectation = card->property("affectationUuid").toString();
            concernes[affectation] = enfant ? enfant->fullText() : QStringLiteral("<none>");
            if (affectation == QStringLiteral("a-anne"))
                anneCard = card;
        }
        // The map is keyed by assignment, so the comparison does not depend on the order of the
        // cards. Paul's line shows that a missing name leaves no double blank and a missing class
        // no trailing comma.
        QCOMPARE(concernes, (QMap<QString, QString>{{"a-anne", "Concernant : Kasongo Ilunga Anne, 1ère A"},
                                                    {"a-paul", "Concernant : Kasongo Paul"},
                                                    {"a-loin", "Concernant : Élève inconnu"},
                                                    {"a-u-b", "<none>"}}));
        QVERIFY(anneCard);
        QTest::mouseClick(anneCard->findChild<QPushButton*>(QStringLiteral("approuverButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !tab->enChargement() && !StoreSql::query(
            QStringLiteral("SELECT uuid FROM dorvel_affectation WHERE date_affectation IS NOT NULL")).isEmpty(); }));
        const SqlRows approved = StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_affectation WHERE date_affectation IS NOT NULL"));
        // An update that picked its rows by user, by role or by id would have approved all three
        // requests; exactly one row with a date shows that it went by uuid.
        QCOMPARE(approved.size(), 1);
        QCOMPARE(approved.first().text("uuid"), QStringLiteral("a-anne"));
    }

    // Role, code and held pupil vary independently. The role is matched whatever its case, an
    // empty code counts as none, and a role other than parent or tutor gives no line even when a
    // pupil is named.
    void enfantConcerneByRoleAndCode_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("eleve");  // the held pupil's uuid, none when not held
        QTest::addColumn<QString>("expected");  // "<none>": no line
        QTest::newRow("tutor") << "Tuteur" << QVariant("el-1") << QVariant("el-1") << "Mbuyi Jo, 6e A";
        QTest::newRow("parent lower-cased") << "parent" << QVariant("el-1") << QVariant("el-1") << "Mbuyi Jo, 6e A";
        QTest::newRow("not held") << "Parent" << QVariant("el-1") << QVariant() << "Élève inconnu";
        QTest::newRow("no child named") << "Parent" << QVariant() << QVariant() << "<none>";
        QTest::newRow("empty code") << "Parent" << QVariant("") << QVariant() << "<none>";
        QTest::newRow("teacher") << "Enseignant" << QVariant("el-1") << QVariant("el-1") << "<none>";
    }

    // Calls the static function with a row built by hand. The pupil's names are filled in for
    // every case, even "not held", so the "Élève inconnu" answer has to come from the null
    // eleve_uuid and not from missing names.
    void enfantConcerneByRoleAndCode()
    {
        QFETCH(QString, role);
        QFETCH(QVariant, code);
        QFETCH(QVariant, eleve);
        QFETCH(QString, expected);
        // The blanks around "Mbuyi" and the empty middle name are there to be trimmed and skipped:
        // the result is "Mbuyi Jo, 6e A".
        const SqlRow row{{"role_nom", role}, {"eleve_code", code}, {"eleve_uuid", eleve}, {"eleve_nom", " Mbuyi "},
                         {"eleve_postnom", ""}, {"eleve_prenom", "Jo"}, {"eleve_classe_nom", "6e A"}};
        QCOMPARE(TabUtilisateurs::enfantConcerne(row).value_or(QStringLiteral("<none>")), expected);
    }

    // The tab is built without the page, over a store that lacks the roles table, so its first
    // load fails. It must still end its loading state and count nobody.
    void usersTabFailedLoadCountsNone()
    {
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_droit"));
        TabUtilisateurs tab(kEcole, true);
        QVERIFY(waitUntil([&] { return !tab.enChargement(); }));
        QCOMPARE(tab.findChild<QLabel*>(QStringLiteral("utilisateursCompte"))->text(), QStringLiteral("0 utilisateur"));
        // Not the empty list's text: the failure with its reason.
        QVERIFY(!tab.findChild<QLabel*>(QStringLiteral("centeredMessage")));
        // The failure text joins a fixed French opening with the store's own reason, which names
        // the missing table.
        const QString failure = tab.findChild<QLabel*>(QStringLiteral("failureMessage"))->text();
        QVERIFY2(failure.startsWith(QStringLiteral("Impossible de charger les utilisateurs : "))
                     && failure.contains(QStringLiteral("dorvel_droit")),
                 qPrintable(failure));
    }

    // The store refuses the write: the user reads why in red, and nothing is reloaded.
    void usersTabRefusedDecisionIsSaid_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("approve") << "approuverButton" << "Impossible d'approuver la demande : ";
        QTest::newRow("refuse") << "refuserButton" << "Impossible de refuser la demande : ";
    }

    void usersTabRefusedDecisionIsSaid()
    {
        QFETCH(QString, button);
        QFETCH(QString, prefix);
        // One pending request, so its card offers both buttons and either data row can click its
        // own.
        addUser(QStringLiteral("u-b"), QStringLiteral("Bijou"), QStringLiteral("Enseignant"), QVariant());
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        page->choisirOnglet(3);
        QVERIFY(waitUntil([&] { return page->tabUtilisateurs() && !page->tabUtilisateurs()->enChargement(); }));
        auto* grid = page->tabUtilisateurs()->body()->findChild<LazyCardGrid*>();
        QVERIFY(waitUntil([&] { return grid->builtCount() == 1; }));
        // The triggers come after the page has loaded and just before the click, so the decision's
        // update is what they refuse.
        refuseWrites(QStringLiteral("dorvel_affectation"));
        QTest::mouseClick(grid->cardAt(0)->findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        // The message must carry both what failed, in the user's words, and the reason raised by
        // the trigger.
        QVERIFY2(messages.last().text.startsWith(prefix) && messages.last().text.contains(QStringLiteral("disque plein")),
                 qPrintable(messages.last().text));
        QCOMPARE(messages.last().background, std::optional<QColor>(MeaningColors::failure()));
        // The seeded id is intact. In the refusal case this shows that it was not turned into -4.
        QVERIFY(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_affectation WHERE id = 4")).size() == 1);
    }

    void refusedFeeWriteIsSaid_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("add") << false << "Impossible d'ajouter le frais : ";
        QTest::newRow("modify") << true << "Impossible de modifier le frais : ";
    }

    // The fee exists in both cases. When adding, it shows that a refused insert leaves the table's
    // content alone; when modifying, it is the one whose new name must not be stored.
    void refusedFeeWriteIsSaid()
    {
        QFETCH(bool, existing);
        QFETCH(QString, prefix);
        row(QStringLiteral("dorvel_frais"), {{"uuid", "f-1"}, {"id", 1}, {"sync", 4}, {"ecole_uuid", kEcole}, {"nom", "Minerval"}});
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        page->_onAnneeChanged(kAnnee);
        page->choisirOnglet(2);
        QVERIFY(waitUntil([&] { return page->tabFrais() && page->tabFrais()->grid() && settled(page); }));
        LazyCardGrid* grid = page->tabFrais()->grid();
        QVERIFY(waitUntil([&] { return grid->builtCount() == 1; }));
        // Placed after the cards are built and before the dialog opens. Only the fee table refuses
        // writes.
        refuseWrites(QStringLiteral("dorvel_frais"));
        if (existing)
            QTest::mouseClick(qobject_cast<FraisCard*>(grid->cardAt(0))->modifierButton(), Qt::LeftButton);
        else
            QTest::mouseClick(page->tabFrais()->ajouterButton(), Qt::LeftButton);
        // The two dialog types share no common pointer type that the conditional could deduce, so
        // both sides are cast to their base.
        FraisDialog* dialog = existing ? static_cast<FraisDialog*>(waitForDialog<ModifFraisDialog>())
                                       : static_cast<FraisDialog*>(waitForDialog<AjoutFraisDialog>());
        QVERIFY(dialog);
        fill(dialog, QStringLiteral("Tenue"), QStringLiteral("20"), QStringLiteral("USD"));
        save(dialog);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY2(messages.last().text.startsWith(prefix) && messages.last().text.contains(QStringLiteral("disque plein")),
                 qPrintable(messages.last().text));
        QCOMPARE(messages.last().background, std::optional<QColor>(MeaningColors::failure()));
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT nom FROM dorvel_frais")).first().text("nom"),
                 std::optional<QString>("Minerval"));
    }

private:
    // One of the page's dialogs that write before they close, opened and filled with typed keys:
    // "Nouveau frais", the fee "Minerval" changed, and "Nouvelle salle" for the chosen class.
    // `texts` reads back what its fields hold, `enter` is the field Enter saves from, and
    // `shownAfter` tells when the page shows what was written.
    struct WritingDialog {
        // Stays null when a step of openWritingDialog failed; the tests check it before using the
        // other members.
        SavingDialog* dialog = nullptr;
        QLineEdit* enter = nullptr;
        QString table;
        // Reads from the dialog directly, so it may be called only while the dialog exists. The
        // next member looks at the page alone and remains usable after the dialog has closed.
        std::function<QStringList()> texts;
        std::function<bool()> shownAfter;
    };

    // Opens the dialog for "new fee", "fee" or "room" and hands the page back through the
    // reference. Any other kind would be taken as a new fee. A failed step returns an empty struct
    // and leaves the complaint to the caller.
    WritingDialog openWritingDialog(EcoleDetailPage*& page, const QString& kind)
    {
        // The fee has to be in the store before the page opens, since the page reads its fees from
        // there.
        const bool existing = kind == QLatin1String("fee");
        if (existing)
            row(QStringLiteral("dorvel_frais"), {{"uuid", "f-1"}, {"id", 1}, {"sync", 4}, {"ecole_uuid", kEcole}, {"nom", "Minerval"}});
        page = showPage();
        if (!page)
            return {};
        page->_onAnneeChanged(kAnnee);
        if (kind == QLatin1String("room")) {
            auto section = page->_onSectionChanged(kSection);
            if (!waitUntil([&] { return page->classes().size() == 1 && settled(page); }))
                return {};
            auto classe = page->_onClasseChanged(kClasse);
            if (!waitUntil([&] { return settled(page) && page->panel(); }))
                return {};
            QTest::mouseClick(page->panel()->addRoomButton(), Qt::LeftButton);
            auto* dialog = waitForDialog<AjoutSalleDialog>();
            if (!dialog)
                return {};
            // Typed in lower case; the field turns it into "14 B", which is the text expected in
            // the data.
            QTest::keyClicks(dialog->numeroField(), QStringLiteral("14 b"));
            // The values follow the order of the struct's members. Each lambda copies a pointer:
            // capturing `page` by value copies what the reference holds at this point, so it does
            // not depend on the caller's variable.
            return {dialog, dialog->numeroField(), QStringLiteral("dorvel_salle"),
                    [dialog] { return QStringList{dialog->numeroField()->text()}; },
                    [page] { return page->salles().size() == 1 && page->salleUuid() && settled(page); }};
        }
        page->choisirOnglet(2);
        if (!waitUntil([&] { return page->tabFrais() && settled(page); }))
            return {};
        FraisDialog* dialog = nullptr;
        if (existing) {
            // The tab has a grid here because a fee was seeded; the card is clicked once it is
            // built.
            LazyCardGrid* grid = page->tabFrais()->grid();
            if (!grid || !waitUntil([&] { return grid->builtCount() == 1; }))
                return {};
            QTest::mouseClick(qobject_cast<FraisCard*>(grid->cardAt(0))->modifierButton(), Qt::LeftButton);
            dialog = waitForDialog<ModifFraisDialog>();
        } else {
            QTest::mouseClick(page->tabFrais()->ajouterButton(), Qt::LeftButton);
            dialog = waitForDialog<AjoutFraisDialog>();
        }
        if (!dialog)
            return {};
        fill(dialog, QStringLiteral("Tenue"), QStringLiteral("20"), QStringLiteral("usd"));
        return {dialog, dialog->sigleField()->input(), QStringLiteral("dorvel_frais"),
                [dialog] { return QStringList{dialog->nomField()->text(), dialog->coutField()->text(), dialog->sigleField()->text()}; },
                [page] { return feeNames(page) == QStringList{QStringLiteral("Tenue")} && settled(page); }};
    }

    static QStringList feeNames(const EcoleDetailPage* page)
    {
        QStringList names;
        for (const SqlRow& fee : page->frais())
            names << fee.textOr(QStringLiteral("nom"));
        return names;
    }

    // Data shared by the two tests below. The kinds are the words openWritingDialog recognises,
    // and the typed texts are those shown after the fields have reformatted them, hence "USD" for
    // the "usd" typed. The prefix is used by the failing write only.
    static void writingDialogs()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("Nouveau frais") << "new fee" << "Impossible d'ajouter le frais : "
                                       << QStringList{"Tenue", "20", "USD"};
        QTest::newRow("Modifier le frais") << "fee" << "Impossible de modifier le frais : "
                                           << QStringList{"Tenue", "20", "USD"};
        QTest::newRow("Nouvelle salle") << "room" << "Impossible d'ajouter la salle : " << QStringList{"14 B"};
    }

private Q_SLOTS:
    // A write that fails leaves the dialog open with what was typed and the red message; Enter in
    // the last field saves, and once the store takes writes again the same Enter saves it.
    void failedWriteKeepsTheDialog_data() { writingDialogs(); }

    void failedWriteKeepsTheDialog()
    {
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QFETCH(QStringList, typed);
        EcoleDetailPage* page = nullptr;
        WritingDialog opened = openWritingDialog(page, kind);
        QVERIFY(opened.dialog);
        // Refused only once the dialog is open and filled, so opening it and seeding the store go
        // through normally.
        refuseWrites(opened.table);
        QTest::keyClick(opened.enter, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY2(messages.last().text.startsWith(prefix) && messages.last().text.contains(QStringLiteral("disque plein")),
                 qPrintable(messages.last().text));
        QCOMPARE(messages.last().background, std::optional<QColor>(MeaningColors::failure()));
        // The message can appear before the dialog has left its saving state, so that state is
        // waited for and not checked at once.
        QVERIFY(waitUntil([&] { return !opened.dialog->isSaving(); }));
        QVERIFY(opened.dialog->isVisible());
        QCOMPARE(opened.texts(), typed);
        QVERIFY(opened.dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled());

        // Undoes refuseWrites for this table; the names must follow the pattern used there.
        for (const char* event : {"INSERT", "UPDATE"})
            StoreSql::execute(QStringLiteral("DROP TRIGGER refus_%1_%2").arg(opened.table, QLatin1String(event)));
        const QPointer<SavingDialog> shown(opened.dialog);
        QTest::keyClick(opened.enter, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !shown || !shown->isVisible(); }));
        QVERIFY(waitUntil(opened.shownAfter));
        // One row in all: the refused attempt left nothing behind, and the second Enter did not
        // write twice.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM %1").arg(opened.table)).size(), 1);
    }

    // While the write runs, neither Esc, "Annuler" nor the window's close button closes the
    // dialog: it closes once the row is written, and the page shows it.
    void dialogStaysWhileItsWriteRuns_data() { writingDialogs(); }

    void dialogStaysWhileItsWriteRuns()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, typed);
        EcoleDetailPage* page = nullptr;
        WritingDialog opened = openWritingDialog(page, kind);
        QVERIFY(opened.dialog);
        // The sequence matters: drain, then hold, then click. The write thus starts with the store
        // held and cannot finish before release(), which leaves time to try closing the dialog.
        StoreHold::drain();
        auto hold = std::make_unique<StoreHold>();
        QTest::mouseClick(opened.dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        // True right after the click, with no wait: the dialog enters its saving state in the
        // click itself, so there is no gap in which it could still be closed.
        QVERIFY(opened.dialog->isSaving());
        QTest::keyClick(opened.dialog, Qt::Key_Escape);
        QTest::mouseClick(opened.dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        // Stands for the window's close button, which goes through the same close event.
        opened.dialog->close();
        QVERIFY(opened.dialog->isVisible());
        QCOMPARE(opened.texts(), typed);
        const QPointer<SavingDialog> shown(opened.dialog);
        hold->release();
        QVERIFY(waitUntil([&] { return !shown || !shown->isVisible(); }));
        QVERIFY(waitUntil(opened.shownAfter));
        // Closing attempts made during the write are ignored silently, and a successful write
        // shows no message either.
        QVERIFY(messages.isEmpty());
    }

    // A fee list that cannot be read says so where the cards would be.
    void failedFeeLoadShowsTheFailure()
    {
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        // Dropped after the filters have loaded and before the year is chosen, so the page opens
        // normally and the fee query is what fails.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_cout_frais"));
        page->_onAnneeChanged(kAnnee);
        page->choisirOnglet(2);
        QVERIFY(waitUntil([&] { return page->tabFrais() && settled(page); }));
        // On failure the tab's body is itself the label, in place of the grid; the cast gives null
        // if anything else stands there.
        auto* failure = qobject_cast<QLabel*>(page->tabFrais()->body());
        QVERIFY(failure);
        QCOMPARE(failure->objectName(), QStringLiteral("failureMessage"));
        QVERIFY2(failure->text().startsWith(QStringLiteral("Impossible de charger les frais : ")), qPrintable(failure->text()));
    }

    // Zero takes the singular, as French does. The widths pin the change to two columns at exactly
    // 640, while for three they only say that 1000 is enough.
    void countsAndRoleColours()
    {
        QCOMPARE(TabUtilisateurs::compte(0), QStringLiteral("0 utilisateur"));
        QCOMPARE(TabUtilisateurs::compte(1), QStringLiteral("1 utilisateur"));
        QCOMPARE(TabUtilisateurs::compte(2), QStringLiteral("2 utilisateurs"));
        QCOMPARE(TabUtilisateurs::couleurRole(QStringLiteral("Préfet")), MaterialColors::indigo());
        QCOMPARE(TabUtilisateurs::couleurRole(QStringLiteral("Tuteur")), MaterialColors::amber());
        QCOMPARE(TabUtilisateurs::couleurRole(QStringLiteral("Élève")), MaterialColors::grey());
        // In lower case, this role gets the same grey as "Élève".
        QCOMPARE(TabUtilisateurs::couleurRole(QStringLiteral("enseignant")), MaterialColors::grey());
        QCOMPARE(TabUtilisateurs::columnsFor(639), 1);
        QCOMPARE(TabUtilisateurs::columnsFor(640), 2);
        QCOMPARE(TabUtilisateurs::columnsFor(1000), 3);
    }

    // A sign in front is allowed, while a decimal point, a decimal comma and an inner blank are
    // each refused. The value column is a mere filler in the refused rows.
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "1500" << true << qint64(1500);
        QTest::newRow("negative") << "-5" << true << qint64(-5);
        QTest::newRow("plus") << "+7" << true << qint64(7);
        QTest::newRow("decimal") << "12.5" << false << qint64(0);
        QTest::newRow("blank inside") << "1 500" << false << qint64(0);
        QTest::newRow("comma") << "12,5" << false << qint64(0);
    }

    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(qint64, value);
        const std::optional<qint64> read = FraisDialog::coutEntier(text);
        // Whether a number was read is compared first, so the optional is opened only in the rows
        // that expect one.
        QCOMPARE(read.has_value(), whole);
        if (whole)
            QCOMPARE(*read, value);
    }

    // With DORVEL_SCREENSHOTS set to a folder, the users tab and a fee dialog are saved there.
    void screenshots()
    {
        // Leaves the test as skipped when no folder is given; otherwise it declares `folder` for
        // the lines below.
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        addUser(QStringLiteral("u-a"), QStringLiteral("Amani Kabila"), QStringLiteral("Administrateur"), "2024-01-02");
        addUser(QStringLiteral("u-b"), QStringLiteral("Bijou Mbuyi"), QStringLiteral("Enseignant"), QVariant());
        row(QStringLiteral("dorvel_utilisateur"), {{"uuid", "u-p"}, {"id", 2}, {"sync", 5}, {"nom", "Mama Neema"}});
        row(QStringLiteral("dorvel_droit"), {{"uuid", "d-par"}, {"id", 2}, {"nom", "Parent"}});
        row(QStringLiteral("dorvel_eleve"), {{"uuid", "el-a"}, {"id", 1}, {"nom", "Kasongo"}, {"postnom", "Ilunga"}, {"prenom", "Anne"}});
        row(QStringLiteral("dorvel_eleve_salle_annee"), {{"uuid", "esa-a"}, {"id", 1}, {"eleve_uuid", "el-a"}, {"annee_scolaire_uuid", kAnnee},
                                                          {"ecole_uuid", kEcole}, {"classe_uuid", kClasse}});
        for (const auto& [uuid, code] : {std::pair{"a-anne", "el-a"}, {"a-loin", "el-absent"}})
            row(QStringLiteral("dorvel_affectation"), {{"uuid", uuid}, {"id", 5}, {"sync", 9}, {"ecole_uuid", kEcole}, {"droit_uuid", "d-par"},
                                                       {"utilisateur_uuid", "u-p"}, {"code", code}});
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        page->choisirOnglet(3);
        QVERIFY(waitUntil([&] { return page->tabUtilisateurs() && !page->tabUtilisateurs()->enChargement(); }));
        // The pauses let the layout and painting catch up before each grab, and again after each
        // change of the window's size.
        runFor(150);
        root->grab().save(folder + QStringLiteral("/ecole_4_utilisateurs.png"));
        root->resize(700, 860);
        runFor(150);
        root->grab().save(folder + QStringLiteral("/ecole_4_utilisateurs_700.png"));
        root->resize(1280, 860);
        runFor(50);
        page->choisirOnglet(2);
        // Opens the dialog by calling the page's method and keeps the returned value until the end
        // of the test without waiting on it.
        auto opened = page->_ouvrirAjoutFrais();
        auto* dialog = waitForDialog<AjoutFraisDialog>();
        QVERIFY(dialog);
        // "12.5" is not a whole number, so the save is refused and the picture shows the dialog
        // with its error.
        fill(dialog, QStringLiteral("Minerval"), QStringLiteral("12.5"), QStringLiteral("usd"));
        dialog->_enregistrer();
        runFor(100);
        dialog->grab().save(folder + QStringLiteral("/ecole_5_frais_dialog.png"));
        // The refused save left the dialog open, so it is closed here before the test ends.
        dialog->reject();
    }
};

// Supplies main() with a Qt application and runs the slots. The generated .moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFraisUtilisateurs)
#include "test_frais_utilisateurs.moc"
