/*
 * Runs a parent's page about one child inside a real MyApp window and checks what it reads from
 * the store, what its tabs show and how its message form behaves. A test first writes its rows
 * with ParentFixture, then calls showPage(), which returns once loading has ended; rows written
 * later need a stored-rows notice or a reload to appear. Checks compare both the page's lists and
 * the widgets drawn from them. Snack bar messages are collected in a list shared by the test
 * object, and init() and cleanup() rebuild the surroundings around each test and data row.
 */
#include "main/back_arrow.h"
#include "main/keys_left_on_the_page.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/parent/enfant_detail_page.h"
#include "pages/parent/enfant_tab_bar.h"
#include "pages/parent/message_ecole_sheet.h"
#include "pages/parent/parent_fixture.h"
#include "pages/parent/stat_card.h"
#include "pages/parent/tab_absences.h"
#include "pages/parent/tab_comportement.h"
#include "pages/parent/tab_list.h"
#include "pages/parent/tab_paiements.h"
#include "pages/parent/tab_points_retranche.h"
#include "pages/parent/tab_resultats.h"
#include "pages/parent/tab_row.h"
#include "platform/core/clock.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "services/stored_rows_notice.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/test_environment.h"
#include "widgets/eleve_avatar.h"
#include "widgets/navigation_rail.h"
#include "widgets/responsive_scaffold.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace ParentFixture;

namespace {

const QString kEcole = QStringLiteral("e-1");
// The marks written as JSON in the tests spell this uuid out as their key, as in {"el-1": 12};
// changing it here alone would leave the child without results.
const QString kEleve = QStringLiteral("el-1");

// The child as handed to the page, with the names the tests store for him. His class name comes
// with the item, so the subtitle reads "6ème B" even where no enrolment is stored. His own year is
// left unset.
EleveItem enfant(std::optional<QString> uuid = kEleve)
{
    EleveItem eleve;
    eleve.nom = QStringLiteral("Kabila");
    eleve.postnom = QStringLiteral("Mwamba");
    eleve.prenom = QStringLiteral("Joseph");
    eleve.classeNom = QStringLiteral("6ème B");
    eleve.sexe = QStringLiteral("M");
    eleve.uuid = std::move(uuid);
    return eleve;
}

QString textOf(const QWidget* widget, const char* name)
{
    auto* label = widget->findChild<PlainLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Joins the three lists built from messages into one string: absences first, then behaviour, then
// points, whatever the dates between the lists. A message that counts in two lists appears twice.
QString messagesTexts(const EnfantDetailPage* page)
{
    QStringList out;
    for (const AbsenceItem& a : page->absences())
        out << "A:" + a.date;
    for (const ComportementItem& c : page->comportements())
        out << "C:" + c.description + "/" + c.gravite + "/" + c.date;
    for (const PointRetrancheItem& p : page->pointsRetranches())
        out << "P:" + p.objet + "/" + QString::number(p.points);
    return out.join(" | ");
}

} // namespace

class TestEnfantDetailPage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    // Declared after env, so that even without cleanup() the window would be destroyed before the
    // environment it runs in.
    std::unique_ptr<MyApp> root;
    // Filled through showRoot() with the snack bar messages; it outlives a single test, which is
    // why init() empties it.
    QList<SnackBarMessage> messages;

    // Pushes the page over an empty home page, so that the back arrow has somewhere to return to.
    // Gives nullptr when loading does not end in time; callers check that with QVERIFY before
    // touching the page.
    EnfantDetailPage* showPage(EleveItem eleve, std::optional<QString> annee, QString label, int width = 1280)
    {
        auto* home = new QWidget;
        showRoot(root, home, {width, 800}, messages);
        auto* page = new EnfantDetailPage(std::move(eleve), kEcole, std::move(annee), std::move(label));
        auto pushed = root->navigator()->push(page);
        Q_UNUSED(pushed);
        if (!waitUntil([&] { return !page->isLoading(); }))
            return nullptr;
        // Loading has ended here, but events may still be queued; the event loop gets a moment
        // before the caller looks at the widgets.
        runFor(20);
        return page;
    }

    void save(const QString& name)
    {
        // With DORVEL_SCREENSHOTS set to a folder, the window is saved there.
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(QStringLiteral("%1/%2.png").arg(folder, name));
    }

    // Opens the message form the way a user does, with its button. The sheet is read right after
    // the click, so it has to be created during the click and not later. Gives nullptr when the
    // page has no such button, as on its error view.
    MessageEcoleSheet* openSheet(EnfantDetailPage* page)
    {
        auto* button = page->findChild<QPushButton*>("messageEcoleButton");
        if (!button)
            return nullptr;
        button->click();
        return page->sheet();
    }

    // The fallback of -1 cannot be mistaken for a real count. A COUNT query returns one row even
    // on an empty table, so first() has a row to read.
    static int messageCount()
    {
        return StoreSql::query("SELECT COUNT(*) AS n FROM dorvel_message").first().integer("n").value_or(-1);
    }

    // The common child, whose numbers many tests rely on: 2 payments, 2 results and 3 messages,
    // which give 1 absence, 1 behaviour line and 2 lines of lost points (4 and 1). A row added
    // here changes the expected sizes and the message count of 3 checked further down.
    void addRichChild()
    {
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        enrol(kEcole, kEleve, "an-2024", "cl-6", "6ème B");
        addPaiement(kEleve, "an-2024", "abcdefghijk", 150, "2024-03-05");
        addPaiement(kEleve, "an-2024", "frais-2", 40.5, "2024-02-01", "En ATTENTE de validation");
        addMessage(kEleve, "Absence du lundi", "", "2024-03-04", "an-2024");
        addMessage(kEleve, "Comportement en classe", "Bagarre dans la cour", "2024-03-03", "an-2024", 4);
        // Its subject names neither an absence nor behaviour, so the one point it takes off is
        // what makes it show.
        addMessage(kEleve, "Retard", "", "2024-03-02", "an-2024", 1);
        addEvaluation("ev-1", "an-2024", "cl-6", "Mathématiques", 20, "2024-03-01", "{\"el-1\": 12}", "Interrogation");
        addEvaluation("ev-2", "an-2024", "cl-6", "Français", 20, "2024-02-01", "{\"el-1\": 6}", "Examen");
    }

private Q_SLOTS:
    // Qt Test calls this once, ahead of the first init(), so the toolkit is configured before a
    // MyApp window exists.
    void initTestCase()
    {
        MyApp::configureToolkit();
    }

    // Order matters: the environment comes first, then the clock, then the store, whose
    // initialization must have ended before addMe() and addEcole() insert into it.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // A set clock makes the date of a sent message predictable: 2024-05-06 in the row and
        // 06/05/2024 on the page.
        env->fixClock(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
        await(AppDatabase::instance().initialize());
        messages.clear();
        addMe();
        addEcole(kEcole, QStringLiteral("Complexe scolaire Les Anges"));
    }

    // The window and its pages go first, while the environment they were created in still exists.
    void cleanup()
    {
        root.reset();
        env.reset();
    }

    // A full date is turned round and loses its time, so 2024-03-05T10:20:00 reads 05/03/2024.
    // Missing, empty and blank values become a dash, and text that is not made of three parts,
    // such as 2024-03, is kept as stored.
    void displayDates_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso date") << std::optional<QString>("2024-03-05") << "05/03/2024";
        QTest::newRow("date and time") << std::optional<QString>("2024-03-05T10:20:00") << "05/03/2024";
        QTest::newRow("absent") << std::optional<QString>() << "—";
        QTest::newRow("empty") << std::optional<QString>("") << "—";
        QTest::newRow("blank") << std::optional<QString>("   ") << "—";
        QTest::newRow("already with slashes") << std::optional<QString>("05/03/2024") << "05/03/2024";
        QTest::newRow("two parts kept") << std::optional<QString>("2024-03") << "2024-03";
    }

    void displayDates()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, shown);
        // Called on the class, so these rows need no window and no child in the store.
        QCOMPARE(EnfantDetailPage::_formatIsoDateToDisplay(stored), shown);
    }

    // Without a uuid there is nothing to look rows up by: the page must still stop loading, and
    // ends on its error view. erreur() holds the bare reason, while the label puts its own words
    // before it. The title still names the child, but the button for writing to the school is
    // absent.
    void childWithoutUuidReadsNothing()
    {
        EnfantDetailPage* page = showPage(enfant(std::nullopt), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        QCOMPARE(page->erreur(), std::optional<QString>("Élève introuvable (uuid manquant)."));
        QCOMPARE(textOf(page->view(), "erreurTexte"),
                 QStringLiteral("Erreur chargement données élève: Élève introuvable (uuid manquant)."));
        QCOMPARE(page->view()->findChild<AppBar*>()->title(), QStringLiteral("Kabila Mwamba Joseph"));
        QVERIFY(!page->findChild<QPushButton*>("messageEcoleButton"));
        save("enfant_erreur");
    }

    void storeErrorShowsItsText()
    {
        addAnnee("an-2024", "2024-2025", kEcole);
        // Makes the page's reading of messages fail with a database error that names the table,
        // which the last check looks for in the shown text. The next test is given a new
        // environment by init().
        StoreSql::execute("DROP TABLE dorvel_message");
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        const QString text = textOf(page->view(), "erreurTexte");
        QVERIFY2(text.startsWith(QStringLiteral("Erreur chargement données élève: ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("dorvel_message")));
    }

    // Marks that do not read, or a value that is no mark, give that evaluation no result: the
    // page loads and shows the others.
    void unreadableMarksLeaveTheOtherResults()
    {
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        enrol(kEcole, kEleve, "an-2024", "cl-6", "6ème B");
        // Three shapes of marks: a list where an object keyed by child is expected, an object
        // where the mark should be a number, and a plain mark. The first two evaluations drop out
        // and ev-3 stays, with 12.
        addEvaluation("ev-1", "an-2024", "cl-6", "Mathématiques", 20, "2024-03-01", "[1, 2]");
        addEvaluation("ev-2", "an-2024", "cl-6", "Chimie", 20, "2024-03-02", "{\"el-1\": {\"sur\": 20}}");
        addEvaluation("ev-3", "an-2024", "cl-6", "Français", 20, "2024-03-03", "{\"el-1\": 12}");
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        QVERIFY(!page->erreur());
        QCOMPARE(page->resultats().size(), 1);
        QCOMPARE(page->resultats().first().uuid, std::optional<QString>("ev-3"));
        QCOMPARE(page->resultats().first().cotes.first().second, std::optional<double>(12));
    }

    void withoutYearTheNewestIsUsed()
    {
        addRichChild();
        // The older year is inserted last and so has the higher id: a page that took the latest
        // row instead of the newest year would pick an-2023 and fail here.
        addAnnee("an-2023", "2023-2024", kEcole);
        EnfantDetailPage* page = showPage(enfant(), std::nullopt, QString());
        QVERIFY(page);
        QVERIFY(!page->erreur());
        QCOMPARE(page->anneeUuid(), std::optional<QString>("an-2024"));
        QCOMPARE(page->anneeLabel(), QStringLiteral("2024-2025"));
        QCOMPARE(textOf(page->view(), "enfantSousTitre"), QStringLiteral("6ème B • 2024-2025"));
        QCOMPARE(page->paiements().size(), 2);
        QCOMPARE(page->resultats().size(), 2);

        // The child's own year is taken before the newest one.
        EleveItem eleve = enfant();
        // Now the child brings a year himself. The rich child's payments are all in an-2024, so
        // the list must come back empty.
        eleve.anneeUuid = QStringLiteral("an-2023");
        EnfantDetailPage* other = showPage(eleve, std::nullopt, QString());
        QVERIFY(other);
        QCOMPARE(other->anneeUuid(), std::optional<QString>("an-2023"));
        // The label passed in is empty, and the subtitle then shows the class alone, without the
        // separating dot, though the year is known by its uuid.
        QCOMPARE(textOf(other->view(), "enfantSousTitre"), QStringLiteral("6ème B"));
        QVERIFY(other->paiements().isEmpty());
    }

    // No school year is stored, so the page ends up without one. Payments and results depend on a
    // year and stay empty, even though a payment exists for an-x. Messages are then not filtered:
    // those of an-x, of an-y and of no year are all listed.
    void schoolWithoutYearListsEveryMessage()
    {
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        addPaiement(kEleve, "an-x", "f", 10, "2024-01-01");
        addMessage(kEleve, "Absence", "", "2024-03-04", "an-x");
        addMessage(kEleve, "Absence", "", "2024-03-03", "an-y");
        addMessage(kEleve, "Absence", "", "2024-03-02");
        EnfantDetailPage* page = showPage(enfant(), std::nullopt, QString());
        QVERIFY(page);
        QVERIFY(!page->anneeUuid());
        QVERIFY(page->paiements().isEmpty());
        QVERIFY(page->resultats().isEmpty());
        QCOMPARE(page->absences().size(), 3);
        QCOMPARE(textOf(page->view(), "enfantSousTitre"), QStringLiteral("6ème B"));
    }

    // With a year chosen, a message counts when its year is that one, or is missing or blank.
    // Spaces around the uuid do not matter, so " an-2024 " is kept.
    void messagesOfSeveralYears()
    {
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        addMessage(kEleve, "Absence cette année", "", "2024-03-04", "an-2024");
        // The dates differ by year so that the result tells which message is gone: 2023 is missing
        // from it, being of another year.
        addMessage(kEleve, "Absence autre année", "", "2023-03-04", "an-2023");
        addMessage(kEleve, "Absence sans année", "", "2022-03-04");
        addMessage(kEleve, "Absence année blanche", "", "2021-03-04", "   ");
        addMessage(kEleve, "Absence année entourée", "", "2020-03-04", " an-2024 ");
        // Same year but another child, so it must stay out; its date would show as a second
        // 04/03/2024.
        addMessage("el-autre", "Absence d'un autre", "", "2024-03-04", "an-2024");
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        QCOMPARE(messagesTexts(page), QStringLiteral("A:04/03/2024 | A:04/03/2022 | A:04/03/2021 | A:04/03/2020"));
    }

    // One message can give a line in each of the three lists. Its subject, whatever the case,
    // decides on absence and behaviour, and its points decide on the third list. The rows below
    // are dated from newest to oldest, which is the order expected back.
    void messagesBecomeLinesBySubjectAndPoints()
    {
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        // Lands in all three lists: the subject names both an absence and behaviour, and 3 points
        // are taken off. Subject and text lose their outer spaces, and 3 points read as "moyen".
        addMessage(kEleve, "  ABSENCE et Comportement  ", "  Sorti sans permission ", "2024-03-09", "an-2024", 3);
        addMessage(kEleve, "Information", "Réunion des parents", "2024-03-08", "an-2024", 0);
        // Points are cut to whole numbers: 0.9 becomes 0, which gives no points line and stays
        // "mineur". With no text, the behaviour line shows the subject instead.
        addMessage(kEleve, "Comportement", "", "2024-03-07", "an-2024", 0.9);
        // Without a subject this is no behaviour line, yet its 2 points count, under the name
        // "Incident".
        addMessage(kEleve, "", "Vitre cassée", "2024-03-06", "an-2024", 2);
        // Cut to 4, not rounded to 5; 4 already reads as "grave".
        addMessage(kEleve, "comportement grave", "Insultes", "2024-03-05", "an-2024", 4.7);
        addMessage(kEleve, "Comportement", "Retards", "2024-03-04", "an-2024", 1);
        // Null points count as 0: a behaviour line marked "mineur", and nothing among the lost
        // points.
        addMessage(kEleve, "Comportement", "Sans points", "2024-03-03", "an-2024", QVariant());
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        QCOMPARE(page->absences().size(), 1);
        // The stored message has no field for a course or a justification, so an absence made from
        // it carries this general name and counts as not justified.
        QCOMPARE(page->absences().first().matiere, QStringLiteral("Discipline générale"));
        QVERIFY(!page->absences().first().justifiee);
        QStringList comportements;
        for (const ComportementItem& c : page->comportements()) {
            comportements << c.description + "/" + c.gravite;
            QCOMPARE(c.auteur, QStringLiteral("École"));
        }
        QCOMPARE(comportements, QStringList({"Sorti sans permission/moyen", "Comportement/mineur", "Insultes/grave",
                                             "Retards/mineur", "Sans points/mineur"}));
        QStringList points;
        for (const PointRetrancheItem& p : page->pointsRetranches())
            points << p.objet + "/" + QString::number(p.points) + "/" + p.date;
        QCOMPARE(points, QStringList({"ABSENCE et Comportement/3/09/03/2024", "Incident/2/06/03/2024",
                                      "comportement grave/4/05/03/2024", "Comportement/1/04/03/2024"}));
    }

    // The school years of the reference lists carry no school: the parent still sees the year's rows.
    void yearsSharedByEverySchoolServeTheChild()
    {
        // Two ways of having no school, NULL and an empty string, both inserted directly because
        // addAnnee() asks for a school. The child's rows point at the first, which is also the
        // newer year.
        StoreSql::execute("INSERT INTO dorvel_annee_scolaire (uuid, id, sync, ecole_uuid, annee) VALUES "
                          "('an-ref', 901, 1, NULL, '2024-2025'), ('an-old', 902, 1, '', '2023-2024')");
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        enrol(kEcole, kEleve, "an-ref", "cl-6", "6ème B");
        addPaiement(kEleve, "an-ref", "frais-1", 75.5, "2024-03-05");
        addEvaluation("ev-1", "an-ref", "cl-6", "Mathématiques", 20, "2024-03-01", "{\"el-1\": 12}", "Interrogation");
        EnfantDetailPage* page = showPage(enfant(), std::nullopt, QString());
        QVERIFY(page);
        QCOMPARE(page->anneeUuid(), std::optional<QString>("an-ref"));
        QCOMPARE(page->anneeLabel(), QStringLiteral("2024-2025"));
        QCOMPARE(page->paiements().size(), 1);
        QCOMPARE(page->paiements().first().montant, 75.5);
        QCOMPARE(page->resultats().size(), 1);
    }

    // What a cycle stored shows on the tab the parent is reading, without a loading page.
    void cycleShowsOnTheTabBeingRead()
    {
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        // Leaves the first tab, so that a refresh that went back to it would be noticed.
        page->selectTab(1);
        QCOMPARE(page->absences().size(), 1);
        QCOMPARE(page->paiements().size(), 2);

        addMessage(kEleve, "Absence du mardi", "", "2024-03-05", "an-2024");
        addPaiement(kEleve, "an-2024", "frais-3", 20, "2024-03-06");
        // Raised by hand, in place of the cycle that would store the rows. The page must not go
        // into its loading state, checked at once, and the new rows arrive some time later, hence
        // the wait.
        Q_EMIT StoredRowsNotice::instance().rowsStored();
        QVERIFY(!page->isLoading());
        QVERIFY(waitUntil([&] { return page->absences().size() == 2 && page->paiements().size() == 3; }));
        // The page's own index and the one of the stacked tabs are both checked, since they could
        // drift apart on a rebuild.
        QCOMPARE(page->currentTab(), 1);
        QCOMPARE(page->tabs()->currentIndex(), 1);
        // The message of 5 March was inserted last but is newer than the one of 4 March, so it
        // comes first: the list goes by date.
        QCOMPARE(page->absences().first().date, QStringLiteral("05/03/2024"));
    }

    // No fee is stored for the school here, so labels are built from the fee's uuid and amounts
    // read in USD. Rows come newest first, with the undated one at the end.
    void paymentsFromStoredRows()
    {
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        addPaiement(kEleve, "an-2024", "abcde", 150, "2024-03-05T08:00:00", "Reçu au guichet");
        // Everything that may be missing is missing: the fee reads N/A and the amount 0. The
        // observation in capitals still marks the payment as pending.
        addPaiement(kEleve, "an-2024", QVariant(), QVariant(), "2024-03-04", "EN ATTENTE");
        // The fee's uuid is cut to its first eight characters, 01234567. A date of blanks becomes
        // a dash, and a payment without an observation counts as paid.
        addPaiement(kEleve, "an-2024", "0123456789", 12.5, "  ", QVariant());
        // Belongs to another year and must not appear in the list.
        addPaiement(kEleve, "an-2023", "autre-annee", 99, "2024-03-01");
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        QStringList rows;
        for (const PaiementEleveItem& p : page->paiements())
            rows << p.libelle + "|" + QString::number(p.montant) + "|" + p.devise + "|" + p.date + "|" + p.statut;
        QCOMPARE(rows, QStringList({"Frais (abcde)|150|USD|05/03/2024|payé", "Frais (N/A)|0|USD|04/03/2024|en attente",
                                    "Frais (01234567)|12.5|USD|—|payé"}));
        auto* tab = page->tabs()->findChild<TabPaiements*>();
        // An undated payment shows the dash alone; the words "Payé le" need a date to follow them.
        QCOMPARE(tab->list()->rows()[2]->sousTitre(), QStringLiteral("—"));
        QCOMPARE(tab->list()->rows()[0]->sousTitre(), QStringLiteral("Payé le 05/03/2024"));
    }

    // Each payment reads in the currency its fee has for the child's class (a class cost in CDF
    // over a school cost in USD), and the totals are kept apart by currency.
    void paymentsReadInTheirFeesCurrency_data()
    {
        QTest::addColumn<bool>("transport");  // a second fee, in USD, with a pending payment
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("paye");
        QTest::addColumn<QString>("enAttente");
        // Rows carry two decimals and totals one. With two currencies each total has a line for
        // both, even at zero: nothing in USD is paid, so the paid total still ends with 0.0 USD.
        QTest::newRow("one CDF fee") << false << QStringList{"60000.00 CDF", "5000.00 CDF"} << "60000.0 CDF" << "5000.0 CDF";
        QTest::newRow("CDF and USD fees")
            << true << QStringList{"60000.00 CDF", "25.50 USD", "5000.00 CDF"} << "60000.0 CDF\n0.0 USD"
            << "5000.0 CDF\n25.5 USD";
    }

    // The school asks 100 USD for the fee and the child's class 60000 CDF. The payment must read
    // in CDF, which shows that the cost of the class goes before the one of the school. Payments
    // are dated March, February and January, so the rows appear in that order.
    void paymentsReadInTheirFeesCurrency()
    {
        QFETCH(bool, transport);
        QFETCH(QStringList, rows);
        QFETCH(QString, paye);
        QFETCH(QString, enAttente);
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        enrol(kEcole, kEleve, "an-2024", "cl-6", "6ème B");
        // enrol() creates the class without a section, while the class cost below names s-1; the
        // class gets the same section so that both keys agree.
        StoreSql::execute("UPDATE dorvel_classe SET section_uuid = 's-1' WHERE uuid = 'cl-6'");
        StoreSql::execute("INSERT INTO dorvel_frais (uuid, id, sync, ecole_uuid, nom) VALUES ('f-minerval', 1, 0, ?, 'Minerval')",
                          {kEcole});
        // Two costs of one fee in one year: the first names no section or class and holds for the
        // school, the second is for cl-6. Their currencies differ, so a wrong choice is visible in
        // the text.
        StoreSql::execute("INSERT INTO dorvel_cout_frais (uuid, id, sync, frais_uuid, annee_scolaire_uuid, section_uuid, "
                          "classe_uuid, cout, sigle_monnaie) VALUES ('cf-ecole', 1, 0, 'f-minerval', 'an-2024', NULL, NULL, 100, 'USD'), "
                          "('cf-classe', 2, 0, 'f-minerval', 'an-2024', 's-1', 'cl-6', 60000, 'CDF')");
        addPaiement(kEleve, "an-2024", "f-minerval", 60000, "2024-03-05");
        // A payment whose fee is not among the school's counts in the default currency.
        addPaiement(kEleve, "an-2024", "f-inconnu", 5000, "2024-01-05", "En attente");
        if (transport) {
            StoreSql::execute("INSERT INTO dorvel_frais (uuid, id, sync, ecole_uuid, nom) VALUES ('f-transport', 2, 0, ?, 'Transport')",
                              {kEcole});
            // Section and class are left out and so are null, which makes this a cost for the
            // whole school.
            StoreSql::execute("INSERT INTO dorvel_cout_frais (uuid, id, sync, frais_uuid, annee_scolaire_uuid, cout, sigle_monnaie) "
                              "VALUES ('cf-t', 3, 0, 'f-transport', 'an-2024', 30, 'USD')");
            addPaiement(kEleve, "an-2024", "f-transport", 25.5, "2024-02-05", "En attente");
        }
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        auto* tab = page->tabs()->findChild<TabPaiements*>();
        QVERIFY(tab);
        QStringList shown;
        for (const TabRow* row : tab->list()->rows())
            shown << row->findChild<PlainLabel*>(QStringLiteral("rowValue"))->text();
        QCOMPARE(shown, rows);
        QCOMPARE(tab->totalPaye()->findChild<PlainLabel*>(QStringLiteral("statValue"))->text(), paye);
        QCOMPARE(tab->totalEnAttente()->findChild<PlainLabel*>(QStringLiteral("statValue"))->text(), enAttente);
        // These two widths are for pictures; no check depends on them. Spaces in the data row's
        // name become underscores in the file name.
        for (const int width : {1280, 700}) {
            root->resize(width, 800);
            runFor(50);
            save(QStringLiteral("parent_enfant_paiements_%1_%2").arg(QTest::currentDataTag()).arg(width).replace(' ', '_'));
        }
    }

    // A mark is looked up by the child's uuid and, failing that, by his full name. An evaluation
    // that yields no mark is left out of the results, so two of the six remain.
    void resultsFindTheChildsMark()
    {
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, kEleve, "Kabila", "Mwamba", "Joseph");
        enrol(kEcole, kEleve, "an-2024", "cl-6", "6ème B");
        addEvaluation("ev-uuid", "an-2024", "cl-6", "Mathématiques", 20, "2024-03-05", "{\"el-1\": 12.5}", "Interro");
        // The child is named but his mark is null, and there is no entry under his name to fall
        // back on: no result.
        addEvaluation("ev-null", "an-2024", "cl-6", "Chimie", 20, "2024-03-04", "{\"el-1\": null}");
        // The null under the uuid sends the search on to the full name, which gives 8. The missing
        // maximum counts as 20 and the missing type reads "Évaluation".
        addEvaluation("ev-nom", "an-2024", "cl-6", "Français", QVariant(), "2024-03-03",
                      "{\"el-1\": null, \"Kabila Mwamba Joseph\": 8}");
        // The key has two spaces after the first name. Names are compared as written, so it does
        // not match and the evaluation is dropped.
        addEvaluation("ev-blanc", "an-2024", "cl-6", "Histoire", 10, "2024-03-02", "{\"Kabila  Mwamba Joseph\": 8}");
        // Has no row of marks at all, unlike ev-null, whose row holds a null.
        addEvaluation("ev-sans", "an-2024", "cl-6", "Géographie", 10, "2024-03-01", QVariant());
        addEvaluation("ev-autre", "an-2023", "cl-6", "Anglais", 10, "2024-03-01", "{\"el-1\": 9}");
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025");
        QVERIFY(page);
        QStringList rows;
        for (const EvaluationItem& e : page->resultats()) {
            // A result carries one pair, the child's full name and his mark, even when the mark
            // was found under his uuid.
            QCOMPARE(e.cotes.size(), 1);
            QCOMPARE(e.cotes.first().first, QStringLiteral("Kabila Mwamba Joseph"));
            rows << e.matiere + "|" + e.typeNom + "|" + e.date + "|" + QString::number(e.maximum) + "|" +
                        QString::number(*e.cotes.first().second) + "|" + e.uuid.value_or("");
            QVERIFY(!e.periodeUuid);
        }
        QCOMPARE(rows, QStringList({"Mathématiques|Interro|05/03/2024|20|12.5|ev-uuid",
                                    "Français|Évaluation|03/03/2024|20|8|ev-nom"}));
        auto* tab = page->tabs()->findChild<TabResultats*>();
        QCOMPARE(tab->paires().size(), 2);
        // Sum of the marks over the sum of the maximums: 12.5 + 8 = 20.5 and 20 + 20 = 40.
        QCOMPARE(tab->total()->text(), QStringLiteral("20.5 / 40"));
    }

    // 899 and 900 stand on either side of the width where the side rail replaces the bottom bar; a
    // change of that limit has to be made here too.
    void tabsRailAndBottomBar_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::newRow("narrow") << 480 << false;
        QTest::newRow("just below the rail") << 899 << false;
        QTest::newRow("rail from 900") << 900 << true;
        QTest::newRow("wide") << 1400 << true;
    }

    void tabsRailAndBottomBar()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", width);
        QVERIFY(page);
        ResponsiveScaffold* scaffold = page->scaffold();
        QVERIFY(scaffold);
        // The two layouts exclude each other: with the rail there is neither bottom bar nor
        // drawer, and without it both are there.
        QCOMPARE(scaffold->isRailMode(), rail);
        QCOMPARE(page->tabBar()->isVisible(), !rail);
        QCOMPARE(static_cast<bool>(scaffold->drawer()), !rail);
        QCOMPARE(page->tabs()->count(), 5);
        auto* avatar = page->view()->findChild<EleveAvatar*>();
        QCOMPARE(avatar->rayon(), 18.0);
        // The initials come from the first two names, Kabila and Mwamba; Joseph does not count.
        QCOMPARE(avatar->initiales(), QStringLiteral("KM"));
        QCOMPARE(textOf(page->view(), "enfantNom"), QStringLiteral("Kabila Mwamba Joseph"));
        QStringList tabTexts;
        for (QToolButton* tab : page->tabBar()->tabs())
            tabTexts << tab->text();
        QCOMPARE(tabTexts, QStringList({"Paiements", "Absences", "Comportement", "Points retranchés", "Résultats"}));
        const QString tag = QStringLiteral("enfant_%1").arg(width);
        save(tag + "_paiements");
        if (rail) {
            QStringList railTexts;
            for (QToolButton* entry : scaffold->rail()->entries())
                railTexts << entry->text();
            // Same five entries in the same order as the bottom bar, so one index serves both;
            // just the fourth label is shorter on the rail.
            QCOMPARE(railTexts, QStringList({"Paiements", "Absences", "Comportement", "Points", "Résultats"}));
            scaffold->rail()->entries()[4]->click();
        } else {
            page->tabBar()->tabs()[4]->click();
        }
        QCOMPARE(page->currentTab(), 4);
        QCOMPARE(page->tabs()->currentIndex(), 4);
        // The rail may take over the selection a little later, hence the wait. Without a rail the
        // condition is true at once and scaffold->rail() is not touched.
        QVERIFY(waitUntil([&] { return !rail || scaffold->rail()->selectedIndex() == 4; }));
        // Checked in both layouts: the bottom bar follows the selection even while it is hidden,
        // which keeps it right if the window gets narrower.
        QCOMPARE(page->tabBar()->currentIndex(), 4);
        runFor(300);
        save(tag + "_resultats");
        const char* names[] = {"absences", "comportement", "points"};
        // The first and last tabs have their pictures already; this loop covers the three between,
        // so names[0] goes with tab 1.
        for (int index = 1; index <= 3; ++index) {
            page->selectTab(index);
            runFor(300);
            save(tag + "_" + names[index - 1]);
        }
    }

    // The child page offers the way back at every width, beside the drawer's menu on narrow
    // windows; the back button returns to the page below.
    void backButtonAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("700") << 700;
        QTest::newRow("1280") << 1280;
    }

    // Looks for the buttons by tooltip and visibility, because the bar may hold hidden ones. The
    // menu button must be there below the scaffold's limit and absent above it, while the back
    // arrow is there in both cases.
    void backButtonAtEveryWidth()
    {
        QFETCH(int, width);
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", width);
        QVERIFY(page);
        auto* bar = page->view()->findChild<AppBar*>();
        QVERIFY(bar);
        QVERIFY(bar->showsBack());
        QToolButton* back = nullptr;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->isVisible() && button->toolTip() == QStringLiteral("Back"))
                back = button;
        QVERIFY(back);
        const bool narrow = width < ResponsiveScaffold::wideLayoutWidth;
        bool menu = false;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            menu = menu || (button->isVisible() && button->toolTip() == QStringLiteral("Open navigation menu"));
        QCOMPARE(menu, narrow);
        QTest::mouseClick(back, Qt::LeftButton);
        // Compares pointers without reading the page, which may already have been deleted once it
        // has left the navigator.
        QVERIFY(waitUntil([&] { return root->navigator()->top() != page; }));
    }

    // Every label of the rail is drawn whole.
    void railLabelsAreWhole()
    {
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", 1280);
        QVERIFY(page);
        QVERIFY(page->scaffold()->rail());
        // The size hint is the width the button asks for to show its label; a narrower button
        // would cut it. On failure the text gives the label, its width and the width it needed.
        for (QToolButton* entry : page->scaffold()->rail()->entries())
            QVERIFY2(entry->width() >= entry->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(entry->text()).arg(entry->width()).arg(entry->sizeHint().width())));
    }

    // "Message requis" reads as "Objet requis" does: same indent, a red border on its field.
    void messageErrorLooksLikeTheObjetError()
    {
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", 600);
        QVERIFY(page);
        MessageEcoleSheet* sheet = openSheet(page);
        QVERIFY(sheet);
        // Sent with both fields empty, so that the two errors show at the same time and can be
        // measured against each other.
        sheet->envoyerButton()->click();
        QVERIFY(sheet->objetField()->errorText() && sheet->messageErreur()->isVisible());
        runFor(50);
        // The error label of the field is found by its text among the field's labels. It stays
        // null when that text is not shown, which the next check catches.
        QLabel* objetErreur = nullptr;
        for (QLabel* label : sheet->objetField()->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Objet requis"))
                objetErreur = label;
        QVERIFY(objetErreur);
        // Left edge of the text itself, in the sheet's coordinates: the labels have different
        // parents, and each may place its text with contents margins or with its own margin.
        const auto textLeft = [sheet](QLabel* label) {
            return label->mapTo(sheet, label->contentsRect().topLeft()).x() + std::max(label->margin(), 0);
        };
        QCOMPARE(textLeft(sheet->messageErreur()), textLeft(objetErreur));
        // Space between the bottom of a field and the top of its error, also measured in the
        // sheet's coordinates.
        const auto gapBelow = [sheet](QWidget* field, QLabel* error) {
            return error->mapTo(sheet, QPoint()).y() - field->mapTo(sheet, QPoint(0, field->height())).y();
        };
        QCOMPARE(gapBelow(sheet->messageEdit(), sheet->messageErreur()), gapBelow(sheet->objetField()->input(), objetErreur));
        // Takes the colour from the middle of the top row of pixels, away from the corners, where
        // the border may be curved.
        const auto topBorder = [](QWidget* field) {
            const QImage image = field->grab().toImage();
            return image.pixelColor(image.width() / 2, 0);
        };
        QCOMPARE(topBorder(sheet->messageEdit()), Theme::colors().error);
        QCOMPARE(topBorder(sheet->objetField()->input()), Theme::colors().error);
        // Typed into, the message loses its red border with its error.
        sheet->messageEdit()->setPlainText(QStringLiteral("Bonjour"));
        // The subject is still empty, so this press checks the form again without sending it, and
        // the sheet stays open for the last look at the border.
        sheet->envoyerButton()->click();
        runFor(50);
        QVERIFY(topBorder(sheet->messageEdit()) != Theme::colors().error);
    }

    // Follows one message from refused input to the stored row and back onto the page. The sheet
    // is opened from the third tab, so that the return to the first one after sending can be seen.
    void messageFormChecksThenSends()
    {
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", 600);
        QVERIFY(page);
        page->selectTab(2);
        MessageEcoleSheet* sheet = openSheet(page);
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(textOf(sheet, "sheetTitle"), QStringLiteral("Envoyer un message à l'école"));
        QCOMPARE(textOf(sheet, "sheetConcernant"), QStringLiteral("Concernant : Kabila Mwamba Joseph"));
        const int before = messageCount();

        // Blank fields are refused with their messages, and nothing is written.
        sheet->objetField()->setText("   ");
        sheet->envoyerButton()->click();
        QCOMPARE(sheet->objetField()->errorText(), std::optional<QString>("Objet requis"));
        QVERIFY(sheet->messageErreur()->isVisible());
        QCOMPARE(sheet->messageErreur()->text(), QStringLiteral("Message requis"));
        // Writing happens outside the click, so a wrongly accepted form would store its row a
        // little later; the pause gives it time to show in the count.
        runFor(50);
        QCOMPARE(messageCount(), before);
        save("enfant_message_erreurs");

        sheet->objetField()->setText("  Absence de demain ");
        sheet->messageEdit()->setPlainText("  Rendez-vous médical.  ");
        save("enfant_message_saisi");
        // A second press while the first is being written writes nothing more.
        sheet->envoyerButton()->click();
        // The button turns busy within the click, while the write itself is still under way.
        QVERIFY(sheet->envoyerButton()->isBusy());
        QVERIFY(!sheet->envoyerButton()->isEnabled());
        // A disabled button ignores click(), so this alone would not test much. The signal raised
        // next goes past the button, and a second write has to be refused behind it too.
        sheet->envoyerButton()->click();
        Q_EMIT sheet->envoyer();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        // The sheet is already gone by the time the confirmation appears.
        QVERIFY(!page->sheet());
        QCOMPARE(messages.first().text, QStringLiteral("Message envoyé à l'école"));
        QCOMPARE(messages.first().durationMs, 4000);
        QVERIFY(messages.first().floating);
        QCOMPARE(messageCount(), before + 1);
        // The new row has the highest id. Its texts are stored without their outer spaces, and its
        // child and year are those of the page.
        const SqlRow row = StoreSql::query("SELECT * FROM dorvel_message ORDER BY id DESC LIMIT 1").first();
        QCOMPARE(row.textOr("objet"), QStringLiteral("Absence de demain"));
        QCOMPARE(row.textOr("message"), QStringLiteral("Rendez-vous médical."));
        QCOMPARE(row.textOr("niveau_uuid"), kEleve);
        QCOMPARE(row.textOr("annee_scolaire_uuid"), QStringLiteral("an-2024"));
        // The day of the clock set in init(), stored in ISO form and without a time.
        QCOMPARE(row.textOr("date_message"), QStringLiteral("2024-05-06"));
        QCOMPARE(row.integer("point_retrancher"), std::optional<qint64>(0));
        QCOMPARE(row.integer("sync"), std::optional<qint64>(0));
        // The reload reads the parent's own message like the school's, from the first tab.
        QCOMPARE(page->absences().size(), 2);
        QCOMPARE(page->absences().first().date, QStringLiteral("06/05/2024"));
        QCOMPARE(page->currentTab(), 0);
        QCOMPARE(page->tabs()->currentIndex(), 0);
    }

    void failedSendKeepsTheFormAndSaysSo()
    {
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", 600);
        QVERIFY(page);
        // Refuses inserts into the message table but not reads. It is created after the page has
        // loaded, so that sending is what fails.
        StoreSql::execute("CREATE TRIGGER refus BEFORE INSERT ON dorvel_message BEGIN SELECT RAISE(ABORT, 'écriture refusée'); END");
        MessageEcoleSheet* sheet = openSheet(page);
        QVERIFY(sheet);
        sheet->objetField()->setText("Comportement");
        sheet->messageEdit()->setPlainText("Merci de me rappeler.");
        sheet->envoyerButton()->click();
        // The sheet outlives a failed send, so it can still be asked about its state; a successful
        // send closes it.
        QVERIFY(waitUntil([&] { return !sheet->isEnvoiEnCours(); }));
        QVERIFY(page->sheet());
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->envoyerButton()->isEnabled());
        QVERIFY(sheet->erreurEnvoi()->isVisible());
        // The sheet's own words come first, then the text of the database error, which holds the
        // reason given by the trigger.
        QVERIFY2(sheet->erreurEnvoi()->text().startsWith(QStringLiteral("Échec de l'envoi du message : ")),
                 qPrintable(sheet->erreurEnvoi()->text()));
        QVERIFY(sheet->erreurEnvoi()->text().contains(QStringLiteral("écriture refusée")));
        QCOMPARE(sheet->objet(), QStringLiteral("Comportement"));
        QCOMPARE(sheet->message(), QStringLiteral("Merci de me rappeler."));
        QVERIFY(messages.isEmpty());
        // A failed send reloads nothing: the page behind the form stays as it was.
        QVERIFY(!page->isLoading());
        save("enfant_message_echec");

        // Once the store accepts again, the same form sends.
        StoreSql::execute("DROP TRIGGER refus");
        sheet->envoyerButton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        // The subject "Comportement" makes the sent message a behaviour line, beside the one from
        // addRichChild(). The reload has ended by the time the confirmation shows.
        QCOMPARE(page->comportements().size(), 2);
    }

    // Three ways out of a form with nothing typed: they close it without a question, unlike the
    // typed form tested further down.
    void cancelAndOutsideTapClose()
    {
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", 1280);
        QVERIFY(page);
        MessageEcoleSheet* sheet = openSheet(page);
        QVERIFY(sheet);
        save("enfant_message_large");
        sheet->annulerButton()->click();
        QVERIFY(waitUntil([&] { return !page->sheet(); }));

        sheet = openSheet(page);
        QVERIFY(sheet);
        // The sheet reaches beyond its form panel, and this point near its corner lies outside the
        // panel.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(waitUntil([&] { return !page->sheet(); }));

        // Escape closes it from inside a field, and a tap inside the form does not.
        sheet = openSheet(page);
        QVERIFY(sheet);
        QTest::mouseClick(sheet->panel(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(page->sheet());
        QTest::keyClick(sheet->objetField()->input(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !page->sheet(); }));
        runFor(20);
        // The three messages of addRichChild() and no other: closing the form writes nothing.
        QCOMPARE(messageCount(), 3);
    }

    // The sheet closed from the keyboard, by its own "Annuler" or by the message it sent, leaves
    // the keys on the page, never on the back arrow: the next Return does not leave the page.
    // "Annuler" gives them back to the button that opened the sheet.
    void keysStayOnThePageWhenTheSheetCloses_data()
    {
        QTest::addColumn<bool>("send");
        QTest::newRow("Annuler") << false;
        QTest::newRow("Envoyer") << true;
    }

    void keysStayOnThePageWhenTheSheetCloses()
    {
        QFETCH(bool, send);
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", 1280);
        QVERIFY(page);
        QApplication::setActiveWindow(root.get());
        // Keyboard focus belongs to the active window; without this wait the focus checks below
        // could fail on a window that is not yet active.
        QVERIFY(QTest::qWaitForWindowActive(root.get(), hungWaitMs()));
        auto* opener = page->findChild<QPushButton*>("messageEcoleButton");
        QVERIFY(opener);
        opener->setFocus(Qt::TabFocusReason);
        // Opened with the keyboard, so that the button holds the focus at that moment and is the
        // place to give it back to.
        QTest::keyClick(opener, Qt::Key_Return);
        MessageEcoleSheet* sheet = page->sheet();
        QVERIFY(sheet && sheet->isVisible());
        QTest::keyClicks(sheet->objetField()->input(), QStringLiteral("Absence"));
        sheet->messageEdit()->setPlainText(QStringLiteral("Rendez-vous médical."));
        QPushButton* button = send ? sheet->envoyerButton() : sheet->annulerButton();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        // Sending also reloads the page, so the end of loading is awaited along with the closing
        // of the sheet.
        QVERIFY(waitUntil([&] { return !page->sheet() && !page->isLoading(); }));
        if (send)
            QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        runFor(50);
        // Checked after "Annuler" alone. After a send the page has been reloaded, and the check
        // below just asks that the keys stay on the page.
        if (!send)
            QCOMPARE(root->focusWidget(), opener);
        // Gives an empty text when the keys are where they should be, and otherwise a text that is
        // printed as the reason of the failure.
        const QString keys = keysLeftOnThePage(*root, page, page);
        QVERIFY2(keys.isEmpty(), qPrintable(keys));
    }

    // A typed message is asked about before a tap beside the form, Escape, the back arrow or the
    // window's closing throws it away: "Annuler" keeps the form and its text, "Abandonner" goes
    // on. The form's own "Annuler" closes it without a question. The window destroyed while the
    // question shows (as when a signal ends the application) takes the question along, and
    // nothing that would follow an answer runs on the form or the page going with it.
    void typedMessageIsAskedAboutAtEveryExit_data()
    {
        QTest::addColumn<QString>("sortie");
        QTest::addColumn<QString>("reponse");
        // Four exits times three answers give twelve rows, named like "Escape, stay".
        for (const char* sortie : {"tap beside", "Escape", "back arrow", "window close"})
            for (const char* reponse : {"stay", "leave", "window destroyed"})
                QTest::newRow(QByteArray(sortie) + ", " + reponse) << QString::fromLatin1(sortie) << QString::fromLatin1(reponse);
    }

    void typedMessageIsAskedAboutAtEveryExit()
    {
        QFETCH(QString, sortie);
        QFETCH(QString, reponse);
        addRichChild();
        EnfantDetailPage* page = showPage(enfant(), QStringLiteral("an-2024"), "2024-2025", 1280);
        QVERIFY(page);
        // Guarded pointer, because several of the paths below delete the sheet; it turns null then
        // and can still be tested.
        const QPointer<MessageEcoleSheet> sheet = openSheet(page);
        QVERIFY(sheet);
        QTest::keyClicks(sheet->objetField()->input(), QStringLiteral("Frais de mars"));
        if (sortie == QStringLiteral("tap beside"))
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        else if (sortie == QStringLiteral("Escape"))
            QTest::keyClick(sheet->objetField()->input(), Qt::Key_Escape);
        else if (sortie == QStringLiteral("back arrow"))
            QTest::mouseClick(backArrow(page), Qt::LeftButton);
        else
            root->close();
        // The question names what is about to happen, and the words depend on the exit: after the
        // back arrow it ends with "Quitter cette page les abandonne."
        const QString consequence = sortie == QStringLiteral("back arrow")     ? QStringLiteral("Quitter cette page")
                                    : sortie == QStringLiteral("window close") ? QStringLiteral("Fermer la fenêtre")
                                                                               : QStringLiteral("Fermer le formulaire");
        QDialog* question = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Modifications non enregistrées"));
        QCOMPARE(question->findChild<QLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Les modifications du message à l'école ne sont pas enregistrées. %1 les abandonne.").arg(consequence));
        if (reponse == QStringLiteral("window destroyed")) {
            const QPointer<QDialog> shown(question);
            // Destroys the window with the question still open. Dialog and sheet must both be gone
            // when this returns; the pause after it lets queued events run, which would reveal
            // work done on deleted objects. cleanup() then resets an already empty pointer.
            root.reset();
            QVERIFY(!shown && !sheet);
            runFor(50);
            QCOMPARE(messageCount(), 3);
            return;
        }
        const bool quitter = reponse == QStringLiteral("leave");
        QTest::mouseClick(question->findChild<QPushButton*>(quitter ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        if (quitter) {
            if (sortie == QStringLiteral("window close")) {
                // A closed window is hidden but not deleted, since root still owns it, so its
                // visibility is what can be checked here.
                QVERIFY(waitUntil([&] { return !root->isVisible(); }));
            } else {
                QVERIFY(waitUntil([&] { return !sheet; }));
                // The back arrow closes more than the form: once the question is answered, the
                // page itself must leave the navigator.
                if (sortie == QStringLiteral("back arrow"))
                    QVERIFY(waitUntil([&] { return root->navigator()->top() != page; }));
            }
            QCOMPARE(messageCount(), 3);
            return;
        }
        // The answer was to stay: window, page and sheet must be the same as before, with the
        // typed subject still in place.
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("confirmDialog")); }));
        runFor(50);
        QVERIFY(root->isVisible());
        QCOMPARE(root->navigator()->top(), page);
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(page->sheet(), sheet.data());
        QCOMPARE(sheet->objet(), QStringLiteral("Frais de mars"));

        // The form's own button closes it at once, as asked.
        sheet->annulerButton()->click();
        QVERIFY(waitUntil([&] { return !page->sheet(); }));
        QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it is required
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestEnfantDetailPage)
#include "test_enfant_detail_page.moc"
