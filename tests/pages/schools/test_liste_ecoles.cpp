/*
 * Drives the home screen that lists the local user's schools, with the real application root over
 * a local database and a local test server. A test writes its rows straight into the store, shows
 * the home through showRoot, acts on it by clicks, then reads back the page's list, its cards and
 * the messages it raised. The store and the sync service are process-wide, so init gives a test a
 * fresh environment and cleanup takes it down from the window outwards. The page loads and
 * synchronises on its own once shown, which is why the helpers wait on the event loop before a
 * test looks at anything.
 */
#include "config/app_mode.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/join_school/rejoindr_ecole_page.h"
#include "pages/new_school/nouvelle_ecole_page.h"
#include "pages/parent/parent_ecole_page.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/ecole_detail_page.h"
#include "pages/schools/dashboard.h"
#include "pages/schools/ecole_card.h"
#include "pages/schools/ecole_image.h"
#include "pages/schools/empty_schools_view.h"
#include "pages/schools/info_row.h"
#include "pages/schools/liste_ecoles_page.h"
#include "pages/schools/metric_chip.h"
#include "pages/schools/production_switch_dialog.h"
#include "pages/schools/tappable_title.h"
#include "pages/statistics/statistiques_ecole_page.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "services/api_client.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/server_test_environment.h"
#include "support/small_file_system.h"
#include "support/store_sql.h"
#include "widgets/role_badge.h"

#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <thread>

using namespace std::chrono_literals;

// QTest keeps the cells of a data table by metatype, and parseRole_data has a column of this type.
// The macro has to stand at global scope, before the first use of the column.
Q_DECLARE_METATYPE(RoleUtilisateur)

namespace {

// The uuid shared by the row addMe writes and the assignments that point at it; the two must agree
// for a school to count as the local user's.
const QString kMe = QStringLiteral("u-moi");

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without it. QTest
// runs init and cleanup around every row of such a table, so rows share no stored data or window.
class TestListeEcoles : public QObject {
    Q_OBJECT

private:
    // Declared before root so that it outlives the window even when the members are destroyed
    // without cleanup having run.
    std::unique_ptr<ServerTestEnvironment> env;
    // Filled by showRoot. Tests also reset it halfway to show a second home over the same store,
    // which is how they see rows written behind the first one's back; page pointers taken before
    // the reset are dead after it.
    std::unique_ptr<MyApp> root;
    AppDatabase& store = AppDatabase::instance();
    SyncService& sync = SyncService::instance();
    // The snack bars raised in the window showRoot set up, oldest first. Tests that expect one
    // wait for the list to stop being empty, so it has to be cleared before the action being
    // watched.
    QList<SnackBarMessage> messages;

    // Writes the user the assignments of addEcole belong to. It is kept apart from addEcole so
    // that a test with several schools writes the user once.
    void addMe()
    {
        auto db = await(store.database());
        await(db->insert(QStringLiteral("dorvel_utilisateur"),
                         SqlRow{{"uuid", kMe}, {"id", 1}, {"sync", 0}, {"nom", "Moi"}, {"telephone", "0612345678"},
                                {"type_utilisateur", 1}}));
    }

    // One school with one assignment of the local user; a null date is a pending request.
    void addEcole(const QString& uuid, const QString& nom, const QString& role, const QVariant& dateAffectation,
                  const QString& sigle = QStringLiteral("EC"), const QString& adresse = QStringLiteral("Av. du Commerce 4"),
                  const QString& devise = QString())
    {
        // Three linked rows are written: the school, a role and the assignment that ties both to
        // kMe. The numeric ids are 1 for every call; the uuids are what tells schools apart and
        // links the rows.
        auto db = await(store.database());
        // A school the server knows: it has given the school its stamp.
        await(db->insert(QStringLiteral("dorvel_ecole"),
                         SqlRow{{"uuid", uuid}, {"id", 1}, {"sync", 1}, {"nom", nom}, {"sigle", sigle},
                                {"adresse", adresse}, {"devise", devise}}));
        // The role's uuid is derived from the school's: "e-a" gives "d-e-a". Two schools with the
        // same role name therefore still have separate role rows, and aSchoolShowsOnceForEachRole
        // relies on the derived form to add a second assignment to the same role.
        const QString droit = QStringLiteral("d-") + uuid;
        await(db->insert(QStringLiteral("dorvel_droit"), SqlRow{{"uuid", droit}, {"id", 1}, {"nom", role}}));
        // An invalid QVariant as the date is stored as SQL NULL. A blank string is stored as it
        // is, which is how noPendingEntryShowsTwoCounters gets its other form of a pending date.
        await(db->insert(QStringLiteral("dorvel_affectation"),
                         SqlRow{{"uuid", QStringLiteral("a-") + uuid}, {"id", 1}, {"sync", 0}, {"ecole_uuid", uuid},
                                {"droit_uuid", droit}, {"utilisateur_uuid", kMe}, {"date_affectation", dateAffectation}}));
    }

    // One approved administrator, one pending parent and one approved tutor whose role name has
    // blanks around it: 3 schools, 2 approved, 1 pending. The school "e-a" is also the one that
    // tablesWithRooms gives rooms to and that syncButtonOf opens, so its uuid has to stay in step
    // with them.
    void addThreeSchools()
    {
        addMe();
        addEcole("e-a", "Athénée Royal", "Administrateur", "2024-01-02");
        addEcole("e-b", "Bosangani", "parent", QVariant());
        addEcole("e-c", "Collège Boboto", " Tuteur ", "2024-03-04");
    }

    // Returns at once, with the load and the first sync cycle possibly still running. Tests that
    // need to catch the page in that state call this one; the others use showLoadedHome.
    ListeEcolesPage* showHome(int width = 1280)
    {
        auto* page = new ListeEcolesPage;
        showRoot(root, page, {width, 900}, messages);
        return page;
    }

    // True once the page's own load is over; it says nothing about a sync cycle, which may still
    // be running.
    static bool loaded(ListeEcolesPage* page) { return !page->isLoading(); }

    // Shows the home and waits until both its load and the sync cycle are over, so that a
    // "Synchroniser" clicked next does not run into the first cycle. Answers null when that takes
    // too long, which callers check before using the page.
    ListeEcolesPage* showLoadedHome(int width = 1280)
    {
        ListeEcolesPage* page = showHome(width);
        if (!waitUntil([&] { return loaded(page) && !sync.isSyncRunning(); }))
            return nullptr;
        // A short further run of the event loop, for whatever the end of the load and of the cycle
        // left queued, so that tests look at a settled page.
        runFor(20);
        return page;
    }

    // Keeps the page's order and its repeats, so a comparison with an expected list also checks
    // the sorting and the number of entries for one school.
    static QStringList names(const ListeEcolesPage* page)
    {
        QStringList out;
        for (const EcoleAvecRole& ecole : page->ecoles())
            out << ecole.nom;
        return out;
    }

    // Null when the body is not the dashboard, as with the empty or the failed view, and when no
    // card has the name. With two schools or two roles under one name it answers the first card
    // only.
    EcoleCard* cardNamed(const ListeEcolesPage* page, const QString& nom)
    {
        auto* dashboard = qobject_cast<SchoolsDashboard*>(page->body());
        if (!dashboard)
            return nullptr;
        for (EcoleCard* card : dashboard->cards())
            if (card->ecole().nom == nom)
                return card;
        return nullptr;
    }

    // Every request answered as a server with nothing new would, but the school tables, which
    // bring one new room of the first school.
    void answerEverythingOk()
    {
        env->answerTheRestAsUpToDate();
        env->server().answer(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/sync/tables"),
                             {200, tablesWithRooms(1)});
    }

    // The body of the server's answer for the tables. Room numbers start at 1, ids and stamps at
    // 10: tablesWithRooms(2) gives "s-1" with id and sync 10, then "s-2" with 11, both in school
    // "e-a". The comma goes before every entry but the first, so 0 rooms still gives a valid,
    // empty array.
    static QByteArray tablesWithRooms(int rooms)
    {
        QByteArray list;
        for (int i = 0; i < rooms; ++i)
            list += (i ? "," : "")
                + QStringLiteral(R"({"action":"I","uuid":"s-%1","id":%2,"sync":%2,"ecole_uuid":"e-a","num_salle":"%1"})")
                      .arg(i + 1)
                      .arg(i + 10)
                      .toUtf8();
        return R"({"status":"ok","data":{"dorvel_salle":[)" + list + "]}}";
    }

    // Clicks a "Synchroniser" and answers the message the screen shows for it.
    QString messageAfterClicking(QAbstractButton* button)
    {
        // Messages of earlier cycles are dropped first, so that what is answered can only have
        // come after this click.
        messages.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits for the cycle to end as well as for the message: the caller lifts its fault right
        // afterwards, and a cycle still running would then finish under other conditions. On a
        // timeout the marker text is returned, so the caller's comparison fails with something
        // readable.
        if (!waitUntil([&] { return !messages.isEmpty() && !sync.isSyncRunning(); }))
            return QStringLiteral("<aucun message>");
        return messages.last().text;
    }

    // The "Synchroniser" of a screen: the home's bar, the home's header, the school page's panel
    // (the first school's page shown over the home).
    QAbstractButton* syncButtonOf(ListeEcolesPage* home, const QString& screen)
    {
        // Null when the home has no dashboard or the school page does not get ready in time. A
        // screen name other than the two tested here opens the school page.
        if (screen == QLatin1String("home bar"))
            return home->syncButton();
        auto* dashboard = qobject_cast<SchoolsDashboard*>(home->body());
        if (screen == QLatin1String("home header"))
            return dashboard ? dashboard->header()->syncButton() : nullptr;
        // The school is filled in by hand instead of being opened from its card, so its uuid and
        // name must be those addThreeSchools writes for its first school.
        EcoleAvecRole ecole;
        ecole.uuid = QStringLiteral("e-a");
        ecole.nom = QStringLiteral("Athénée Royal");
        ecole.role = RoleUtilisateur::administrateur;
        ecole.approuve = true;
        auto* page = new EcoleDetailPage(ecole);
        // The push is started without waiting for its result; the wait that follows watches for
        // the page to be on top instead.
        UnawaitedTask::start(root->navigator()->push(page));
        // Being on top is not enough: the panel that holds the button has to exist and the page's
        // filters have to be loaded before the button is handed out.
        if (!waitUntil([&] { return root->navigator()->top() == page && page->panel() && !page->chargementFiltres(); }))
            return nullptr;
        return page->panel()->syncButton();
    }

    template <typename Page>
    Page* topPage() const
    {
        return qobject_cast<Page*>(root->navigator()->top());
    }

private Q_SLOTS:
    // Runs once, before any test makes a window, since the toolkit's settings are shared by every
    // window of the process.
    void initTestCase()
    {
        MyApp::configureToolkit();
    }

    void init()
    {
        // The environment comes first because the store opened below and the sync cycles are to
        // work with its folder and its server.
        env = std::make_unique<ServerTestEnvironment>();
        sync.resetForTests();
        // The second duration is the pause between periodic cycles. Twenty minutes keeps a further
        // cycle from starting in the middle of a test; backgroundCyclesShowWhatTheyStored shortens
        // it to get several.
        sync.setDurations(1000ms, 1200s);
        await(store.initialize());
        messages.clear();
    }

    void cleanup()
    {
        // The order matters. Dropping the window first ends the periodic cycles, then the one
        // still running is waited for, since it uses the store and the server; only after that are
        // the service reset and the environment taken away.
        root.reset();
        waitUntil([&] { return !sync.isSyncRunning(); });
        sync.resetForTests();
        env.reset();
    }

    // Covers the names that have a role of their own, in mixed case, with blanks around them and
    // with or without accents, then the names that fall back to the teacher's role.
    void parseRole_data()
    {
        QTest::addColumn<std::optional<QString>>("nom");
        QTest::addColumn<RoleUtilisateur>("role");
        // QTest checks that a value streamed into a row has exactly the column's type. The
        // lambda's parameter turns the plain strings below into std::optional<QString>, which a
        // direct << of a QString would not do.
        const auto row = [](const char* tag, std::optional<QString> nom, RoleUtilisateur role) {
            QTest::newRow(tag) << nom << role;
        };
        row("administrateur", QStringLiteral("administrateur"), RoleUtilisateur::administrateur);
        row("upper case and blanks", QStringLiteral("  ADMINISTRATEUR \t"), RoleUtilisateur::administrateur);
        row("enseignant", QStringLiteral("Enseignant"), RoleUtilisateur::enseignant);
        row("parent", QStringLiteral("Parent"), RoleUtilisateur::parent);
        row("tuteur", QStringLiteral("tuteur"), RoleUtilisateur::tuteur);
        row("élève accented", QStringLiteral("ÉLÈVE"), RoleUtilisateur::eleve);
        row("eleve plain", QStringLiteral("eleve"), RoleUtilisateur::eleve);
        row("caissier", QStringLiteral("Caissier"), RoleUtilisateur::caissier);
        row("préfet accented", QStringLiteral("Préfet"), RoleUtilisateur::prefet);
        row("prefet plain", QStringLiteral("PREFET"), RoleUtilisateur::prefet);
        row("inspecteur", QStringLiteral("Inspecteur"), RoleUtilisateur::inspecteur);
        row("directeur des études", QStringLiteral("Directeur des Études"), RoleUtilisateur::directeurEtudes);
        row("directeur des etudes", QStringLiteral("directeur des etudes"), RoleUtilisateur::directeurEtudes);
        row("directeur de discipline", QStringLiteral("Directeur de discipline"), RoleUtilisateur::directeurDiscipline);
        row("promoteur", QStringLiteral("Promoteur"), RoleUtilisateur::promoteur);
        // A name without a role of its own becomes enseignant rather than an error. The "eleves"
        // row below shows that whole names are compared: one letter more than "eleve" already
        // falls back.
        row("unknown name", QStringLiteral("Comptable"), RoleUtilisateur::enseignant);
        row("accent-free variant not listed", QStringLiteral("eleves"), RoleUtilisateur::enseignant);
        // An optional that holds an empty string, then one that holds nothing: two different
        // inputs that must end in the same fallback.
        row("empty", QString(), RoleUtilisateur::enseignant);
        row("none", std::nullopt, RoleUtilisateur::enseignant);
    }

    void parseRole()
    {
        QFETCH(std::optional<QString>, nom);
        QFETCH(RoleUtilisateur, role);
        QCOMPARE(ListeEcolesPage::_parseRole(nom), role);
    }

    // Follows the three schools of addThreeSchools from the page's list to the header's counters
    // and to the cards.
    void listShowsApprovedPendingAndParentSchools()
    {
        addThreeSchools();
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        QCOMPARE(names(page), QStringList({"Athénée Royal", "Bosangani", "Collège Boboto"}));
        const QList<EcoleAvecRole>& ecoles = page->ecoles();
        QCOMPARE(ecoles[0].role, RoleUtilisateur::administrateur);
        QVERIFY(ecoles[0].approuve);
        QCOMPARE(ecoles[1].role, RoleUtilisateur::parent);
        QVERIFY(!ecoles[1].approuve);
        // The stored role is " Tuteur ", blanks included, so this also shows that the page reads
        // roles through the trimming that parseRole tests.
        QCOMPARE(ecoles[2].role, RoleUtilisateur::tuteur);

        auto* dashboard = qobject_cast<SchoolsDashboard*>(page->body());
        QVERIFY(dashboard);
        QStringList chips;
        // Each counter is flattened to one string, with "!" added when it is highlighted: a label
        // "En attente" with value 1 gives "En attente=1!". One comparison then covers the labels,
        // the values, the order and the highlight.
        for (MetricChip* chip : dashboard->header()->findChildren<MetricChip*>())
            chips << chip->label() + "=" + chip->value() + (chip->isHighlighted() ? "!" : "");
        QCOMPARE(chips, QStringList({"Écoles=3", "Approuvées=2", "En attente=1!"}));
        QCOMPARE(cardNamed(page, "Bosangani")->findChild<QWidget*>("pendingStrip") != nullptr, true);
        // The strip is absent from an approved card, not merely hidden, which is why the search
        // itself is compared with null.
        QCOMPARE(cardNamed(page, "Athénée Royal")->findChild<QWidget*>("pendingStrip"), nullptr);
        QCOMPARE(cardNamed(page, "Bosangani")->findChild<PlainLabel*>("cardFooter")->text(), QStringLiteral("Validation requise"));
        QCOMPARE(cardNamed(page, "Athénée Royal")->findChild<PlainLabel*>("cardFooter")->text(), QStringLiteral("Ouvrir l’espace"));
        QCOMPARE(cardNamed(page, "Athénée Royal")->findChild<RoleBadge*>()->role(), RoleUtilisateur::administrateur);
    }

    // Two of the schools share the name "Athénée" under different uuids and are still counted as
    // two: the total is 3, before and after the approval.
    void noPendingEntryShowsTwoCounters()
    {
        addMe();
        addEcole("e-a", "Athénée", "Enseignant", "2024-01-02");
        addEcole("e-a2", "Athénée", "Parent", "  ");
        addEcole("e-z", "Zénith", "Caissier", "2024-01-02");
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        auto* dashboard = qobject_cast<SchoolsDashboard*>(page->body());
        QVERIFY(dashboard);
        // A blank approval date is pending.
        QCOMPARE(dashboard->header()->findChildren<MetricChip*>().size(), 3);
        {
            auto db = await(store.database());
            // Without a WHERE clause the date goes to every assignment, so nothing is left waiting
            // and the third counter has to disappear.
            await(db->execute("UPDATE dorvel_affectation SET date_affectation = '2024-05-05'"));
        }
        // The update went straight to the store and the home on screen was not told of it. A new
        // home is shown so that its first load reads the changed rows.
        root.reset();
        page = showLoadedHome();
        dashboard = qobject_cast<SchoolsDashboard*>(page->body());
        QStringList labels;
        for (MetricChip* chip : dashboard->header()->findChildren<MetricChip*>())
            labels << chip->label() + "=" + chip->value();
        QCOMPARE(labels, QStringList({"Écoles=3", "Approuvées=3"}));
    }

    // A parent of two children in one school, the school holding two photos: one "Parent" card,
    // approved when one of the requests is; another role there has its own card. The counters
    // count schools: each school once, approved when one of its cards is, waiting when one is.
    void aSchoolShowsOnceForEachRole()
    {
        addMe();
        addEcole("e-a", "Athénée", "Parent", "2024-01-02");
        auto db = await(store.database());
        // A second request under the same role row "d-e-a", differing by its code and not yet
        // approved. With the two photos below, a plain join of assignments and photos would give 2
        // x 2 = 4 rows, where the list has to show one entry.
        await(db->insert(QStringLiteral("dorvel_affectation"),
                         SqlRow{{"uuid", "a-e-a-2"}, {"id", 2}, {"sync", 0}, {"ecole_uuid", "e-a"}, {"droit_uuid", "d-e-a"},
                                {"utilisateur_uuid", kMe}, {"date_affectation", QVariant()}, {"code", "el-2"}}));
        for (const char* photo : {"p-1", "p-2"})
            await(db->insert(QStringLiteral("dorvel_photo_ecole"),
                             SqlRow{{"uuid", photo}, {"ecole_uuid", "e-a"}, {"chemin_photo", env->path(QString::fromLatin1(photo))}}));
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        QCOMPARE(names(page), QStringList({"Athénée"}));
        QVERIFY(page->ecoles().first().approuve);
        QCOMPARE(page->ecoles().first().role, RoleUtilisateur::parent);
        // Captures the page variable by reference, so that after each root.reset() it reads the
        // home shown last and not the one that is gone.
        const auto chips = [&] {
            QStringList labels;
            for (MetricChip* chip : qobject_cast<SchoolsDashboard*>(page->body())->header()->findChildren<MetricChip*>())
                labels << chip->label() + "=" + chip->value();
            return labels;
        };
        QCOMPARE(chips(), QStringList({"Écoles=1", "Approuvées=1"}));
        QCOMPARE(qobject_cast<SchoolsDashboard*>(page->body())->cards().size(), 1);

        // A pending request for another role there: a second card, still one school, counted
        // once, among the approved since one of its roles is.
        await(db->insert(QStringLiteral("dorvel_droit"), SqlRow{{"uuid", "d-ens"}, {"id", 2}, {"nom", "Enseignant"}}));
        // The assignment points at a new role row, so it cannot be folded into the "Parent" card.
        // It has no date, which makes it the pending role of a school that already has an approved
        // one.
        await(db->insert(QStringLiteral("dorvel_affectation"),
                         SqlRow{{"uuid", "a-e-a-3"}, {"id", 3}, {"sync", 0}, {"ecole_uuid", "e-a"}, {"droit_uuid", "d-ens"},
                                {"utilisateur_uuid", kMe}, {"date_affectation", QVariant()}}));
        root.reset();
        page = showLoadedHome();
        QVERIFY(page);
        QCOMPARE(names(page), QStringList({"Athénée", "Athénée"}));
        QCOMPARE(qobject_cast<SchoolsDashboard*>(page->body())->cards().size(), 2);
        QCOMPARE(chips(), QStringList({"Écoles=1", "Approuvées=1"}));

        // A school where every role still waits counts among the pending alone.
        addEcole("e-b", "Bosangani", "Enseignant", QVariant());
        root.reset();
        page = showLoadedHome();
        QVERIFY(page);
        QCOMPARE(qobject_cast<SchoolsDashboard*>(page->body())->cards().size(), 3);
        // Three cards, two schools. Athénée has an approved card and a waiting one and counts as
        // approved only; Bosangani has nothing approved and counts as waiting, so 1 + 1 gives the
        // 2 schools.
        QCOMPARE(chips(), QStringList({"Écoles=2", "Approuvées=1", "En attente=1"}));
    }

    // Starts with a store that holds neither user nor school: a load that succeeds and finds
    // nothing. The second half makes the load itself fail, which has to look different.
    void emptyOrFailedLoadShowsTheEmptyView()
    {
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        QVERIFY(qobject_cast<EmptySchoolsView*>(page->body()));
        QCOMPARE(page->body()->findChild<PlainLabel*>("emptyTitle")->text(), QStringLiteral("Aucune école pour le moment"));
        // The icon's circle keeps the kit's gap above the title, at any width.
        for (const int width : {1280, 700, 420}) {
            root->resize(width, 900);
            // The resize only asks for a new layout; the event loop has to run before the
            // positions read below are those of the new width.
            runFor(50);
            auto* icon = page->body()->findChild<QLabel*>("emptyIcon");
            auto* title = page->body()->findChild<PlainLabel*>("emptyTitle");
            // Both edges are mapped to the page, since positions of widgets with different parents
            // cannot be compared directly. The title's top must lie at least 16 pixels below this
            // bottom edge.
            const int iconBottom = icon->mapTo(page, QPoint(0, icon->height())).y();
            const QString folder = Screenshots::folder();
            if (!folder.isEmpty())
                root->grab().save(QStringLiteral("%1/mes_ecoles_vide_%2.png").arg(folder).arg(width));
            QVERIFY2(title->mapTo(page, QPoint(0, 0)).y() >= iconBottom + 16, qPrintable(QString::number(width)));
        }

        // A failed load says why where the list would be, not as an empty list.
        root.reset();
        addMe();
        addEcole("e-a", "Athénée", "Enseignant", "2024-01-02");
        {
            auto db = await(store.database());
            // The load reads the schools' photos, so without this table its query fails although
            // the user and the school are there. The table's name is then looked for in the
            // message, to show that the database's own reason is passed on.
            await(db->execute("DROP TABLE dorvel_photo_ecole"));
        }
        messages.clear();
        page = showLoadedHome();
        QVERIFY(page);
        QVERIFY(!qobject_cast<EmptySchoolsView*>(page->body()));
        auto* failure = page->body()->findChild<PlainLabel*>("failureMessage");
        QVERIFY(failure);
        QVERIFY2(failure->text().startsWith(QStringLiteral("Impossible de charger les écoles : "))
                     && failure->text().contains(QStringLiteral("dorvel_photo_ecole")),
                 qPrintable(failure->text()));
        // The failure is told in the body alone; no snack bar says it a second time.
        QVERIFY(messages.isEmpty());
    }

    // The last column is the object name of the page or dialog expected. The date is a QVariant so
    // that a row can hold no date at all: in the last row that makes a dialog open, although the
    // role is one that opens a page when approved.
    void cardsOpenTheSpaceOfTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QString>("opened");
        QTest::newRow("approved tutor") << "Tuteur" << QVariant("2024-01-01") << "parentEcolePage";
        QTest::newRow("approved parent") << "parent" << QVariant("2024-01-01") << "parentEcolePage";
        QTest::newRow("approved prefet") << "Préfet" << QVariant("2024-01-01") << "ecoleDetailPage";
        // "Gardien" has no role of its own and falls back to the teacher's, so it opens the school
        // page and not the parents' one.
        QTest::newRow("approved unknown role") << "Gardien" << QVariant("2024-01-01") << "ecoleDetailPage";
        QTest::newRow("pending parent") << "Parent" << QVariant() << "pendingRequestDialog";
    }

    void cardsOpenTheSpaceOfTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QVariant, date);
        QFETCH(QString, opened);
        addMe();
        addEcole("e-a", "Athénée", role, date);
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        EcoleCard* card = cardNamed(page, "Athénée");
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 250));
        if (opened == "pendingRequestDialog") {
            QDialog* dialog = shownDialog("pendingRequestDialog");
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<PlainLabel*>("dialogTitle")->text(), QStringLiteral("Demande en attente"));
            QCOMPARE(dialog->findChild<PlainLabel*>("dialogText")->text(),
                     QStringLiteral("Votre demande de rejoindre l'école \"Athénée\" comme Parent n'a pas encore été "
                                    "approuvée. Veuillez contacter l'école svp."));
            // A pending request opens no space: the home is still the top page underneath the
            // dialog.
            QCOMPARE(root->navigator()->top(), page);
            dialog->findChild<QPushButton*>("okButton")->click();
            QVERIFY(waitUntil([] { return !visibleDialog("pendingRequestDialog"); }));
            return;
        }
        QVERIFY(waitUntil([&] { return root->navigator()->top()->objectName() == opened; }));
        QWidget* space = root->navigator()->top();
        QCOMPARE(space->findChild<PlainLabel*>("ecoleNom")->text(), QStringLiteral("Athénée"));
        // Returning from a school's space leaves the shown list as it was.
        addEcole("e-b", "Boboto", "Enseignant", "2024-01-01");
        // A school was added to the store while the space was open. Were the list read again on
        // the way back, it would hold "Boboto" too.
        root->navigator()->pop();
        // Leaves a reload the time to start and finish if one had been triggered; comparing at
        // once would pass even then.
        runFor(100);
        QVERIFY(loaded(page));
        QCOMPARE(names(page), QStringList({"Athénée"}));
    }

    void cardTextsAndPlaceholder()
    {
        addMe();
        addEcole("e-a", "Athénée", "Enseignant", "2024-01-01", "", "", "   ");
        // Here the address is three blanks and is shown just so, as the rows below check: an
        // address counts as absent only when empty, while a blank motto is left out.
        addEcole("e-b", "Boboto", "Parent", QVariant(), "BB", "   ", "Travail et discipline");
        {
            auto db = await(store.database());
            // The photo's row exists but its path names a file that was not created, so the card
            // has to fall back to its drawn image.
            await(db->insert("dorvel_photo_ecole",
                             SqlRow{{"uuid", "p-1"}, {"ecole_uuid", "e-a"}, {"chemin_photo", env->path("absente.png")}}));
        }
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        EcoleCard* first = cardNamed(page, "Athénée");
        QList<InfoRow*> rows = first->findChildren<InfoRow*>();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->text(), QStringLiteral("Adresse non renseignée"));
        auto* image = first->findChild<EcoleImage*>();
        QVERIFY(!image->showsPhoto());
        // The empty acronym becomes "É" on the gradient: the centre is white-ish text, the corner the primary colour.
        const QImage placeholder = EcoleImage::_placeholder(QSize(300, 178), QString());
        QCOMPARE(placeholder.pixelColor(0, 0).rgb(), Theme::colors().primary.rgb());

        EcoleCard* second = cardNamed(page, "Boboto");
        rows = second->findChildren<InfoRow*>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->text(), QStringLiteral("   "));
        QCOMPARE(rows[1]->text(), QStringLiteral("Travail et discipline"));
        QVERIFY(rows[1]->isItalic());
        // Pending: the band, placeholder included, is grey.
        const QImage band = second->findChild<EcoleImage*>()->rendered();
        // Equal red, green and blue make a grey. The sample is taken close to the corner, away
        // from the text in the middle of the band.
        const QColor corner = band.pixelColor(2, 2);
        QCOMPARE(corner.red(), corner.green());
        QCOMPARE(corner.green(), corner.blue());
    }

    // The weights are about 0.2126 for red, 0.7152 for green and 0.0722 for blue. On a full
    // channel of 255 they give 54.2, 182.4 and 18.4, hence the 54, 182 and 18 below.
    void greyscaleUsesLuminanceWeights()
    {
        // This format does not premultiply, so the green pixel keeps its 255 beside an alpha of
        // 128. Its grey is therefore that of full green, and the alpha has to come out unchanged.
        QImage image(3, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 255, 0, 128));
        image.setPixel(2, 0, qRgba(0, 0, 255, 255));
        const QImage grey = EcoleImage::greyscale(image);
        QCOMPARE(qRed(grey.pixel(0, 0)), 54);
        QCOMPARE(qGreen(grey.pixel(1, 0)), 182);
        QCOMPARE(qAlpha(grey.pixel(1, 0)), 128);
        QCOMPARE(qBlue(grey.pixel(2, 0)), 18);
    }

    // 699 and 700 stand on either side of the step from one column to two. At 1400 the dashboard
    // itself stays 1100 wide, so columns and margin are those of that width and not of the
    // window's.
    void columnsAndMarginsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("margin");
        QTest::newRow("1400 capped at 1100") << 1400 << 3 << 24;
        QTest::newRow("1040") << 1040 << 3 << 24;
        QTest::newRow("800") << 800 << 2 << 16;
        QTest::newRow("700") << 700 << 2 << 16;
        QTest::newRow("699") << 699 << 1 << 16;
    }

    void columnsAndMarginsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, margin);
        addThreeSchools();
        ListeEcolesPage* page = showLoadedHome(width);
        QVERIFY(page);
        auto* dashboard = qobject_cast<SchoolsDashboard*>(page->body());
        QVERIFY(dashboard);
        QCOMPARE(dashboard->width(), qMin(width, 1100));
        QCOMPARE(dashboard->columns(), columns);
        QCOMPARE(dashboard->sideMargin(), margin);
        // A card's height is fixed: neither the number of columns nor the lengths of the texts may
        // change it, so that rows of cards line up.
        for (EcoleCard* card : dashboard->cards())
            QCOMPARE(card->height(), EcoleCard::cardHeight);
        QCOMPARE(dashboard->header()->actionsBeside(), dashboard->header()->width() >= SchoolsHeader::sideBySideWidth);
        // With DORVEL_SCREENSHOTS set to a folder, each width is saved there.
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(QStringLiteral("%1/liste_ecoles_%2.png").arg(folder).arg(width));
    }

    // Follows one click from start to finish: the busy state at once, then the reloaded list, then
    // the message.
    void manualSyncSucceedsAndReloads()
    {
        addThreeSchools();
        answerEverythingOk();
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        // Written after the home has loaded, so the list still has three schools. The fourth can
        // only show through the reload that follows the cycle.
        addEcole("e-d", "Daring", "Enseignant", "2024-01-01");
        QTest::mouseClick(page->syncButton(), Qt::LeftButton);
        // Checked right after the click, without running the event loop in between: the page must
        // already count as syncing when the click returns. Meanwhile the header's button is busy
        // and the bar's is hidden.
        QVERIFY(page->isSyncing());
        auto* dashboard = qobject_cast<SchoolsDashboard*>(page->body());
        QVERIFY(dashboard->header()->syncButton()->isBusy());
        QVERIFY(!page->syncButton()->isVisible());
        QVERIFY(waitUntil([&] { return !page->isSyncing() && loaded(page); }));
        QCOMPARE(names(page).size(), 4);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().text, QStringLiteral("Synchronisation terminée."));
        QCOMPARE(messages.first().background->name(), QStringLiteral("#388e3c"));
        QCOMPARE(messages.first().durationMs, 3000);
        // The dashboard is fetched from the page again, since a reload puts a new one in place and
        // the pointer taken before the click no longer serves.
        QVERIFY(!qobject_cast<SchoolsDashboard*>(page->body())->header()->syncButton()->isBusy());
    }

    // A cycle that did not get all of it done says so and why, on each screen that answers
    // "Synchroniser"; one that did all of it, however slowly its answers came, says it is done.
    void manualSyncSaysWhatTheCycleGotDone_data()
    {
        // The fault names the trouble the test sets up, the screen says which button syncButtonOf
        // looks for, and the last column is the whole message expected there.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("said");
        const QString late =
            QStringLiteral("Synchronisation incomplète : 1 requête(s) restée(s) sans réponse du serveur.");
        const QString refused = QStringLiteral("Synchronisation incomplète : 1 requête(s) refusée(s) par le serveur.");
        const QString full = QStringLiteral(
            "Synchronisation interrompue : espace disque insuffisant, les données reçues n'ont pas été enregistrées.");
        const QString readOnly = QStringLiteral("Synchronisation interrompue : la base de données locale refuse "
                                                "l'écriture, les données reçues n'ont pas été enregistrées.");
        const QString done = QStringLiteral("Synchronisation terminée.");
        QTest::newRow("tables answered past the limit, home bar") << "late" << "home bar" << late;
        QTest::newRow("tables answered past the limit, school panel") << "late" << "school panel" << late;
        QTest::newRow("tables refused, home header") << "refused" << "home header" << refused;
        QTest::newRow("tables refused, school panel") << "refused" << "school panel" << refused;
        QTest::newRow("large tables answered slowly, home bar") << "slow" << "home bar" << done;
        QTest::newRow("large tables answered slowly, school panel") << "slow" << "school panel" << done;
        QTest::newRow("full disk, home header") << "full disk" << "home header" << full;
        QTest::newRow("full disk, school panel") << "full disk" << "school panel" << full;
        QTest::newRow("read-only store, home bar") << "read-only" << "home bar" << readOnly;
        QTest::newRow("read-only store, school panel") << "read-only" << "school panel" << readOnly;
    }

    void manualSyncSaysWhatTheCycleGotDone()
    {
        QFETCH(QString, fault);
        QFETCH(QString, screen);
        QFETCH(QString, said);
        // Stays null except for the full disk, so the rest of the test also uses it to tell
        // whether that fault is the one being run.
        std::unique_ptr<SmallFileSystem> disk;
        if (fault == QLatin1String("full disk")) {
            disk = SmallFileSystem::underTheStore(env->root(), 4 * 1024 * 1024);
            // A file system cannot be mounted on every machine; where it fails the row is skipped
            // with the reason, not failed.
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->whyNotMounted()));
        }
        addThreeSchools();
        answerEverythingOk();
        ListeEcolesPage* home = showLoadedHome();
        QVERIFY(home);
        // Finding the button may open the school page, which reads from the store. It is done
        // while everything still works, so the fault set up below meets only the cycle the click
        // starts.
        QAbstractButton* button = syncButtonOf(home, screen);
        QVERIFY(button);

        // A short limit on silence, so that the test need not wait 30 s.
        ApiClient::instance().setTimeout(1500ms);
        const QString tables = QStringLiteral("/demo/dorvel/sync/tables");
        const int rooms = fault == QLatin1String("slow") ? 400 : 1;
        if (fault == QLatin1String("late")) {
            // The answer comes after 4 s while the client gives up after 1.5 s of silence, so the
            // request counts as one left without a reply.
            env->server().answer(QStringLiteral("POST"), tables, {200, tablesWithRooms(1), "application/json", 4s});
        } else if (fault == QLatin1String("refused")) {
            env->server().answerJson(QStringLiteral("POST"), tables, 500, R"({"detail":"Erreur interne"})");
        } else if (fault == QLatin1String("slow")) {
            // Over twice the limit in all, never silent for a tenth of it.
            const QByteArray body = tablesWithRooms(rooms);
            LocalTestServer::Answer answer;
            answer.streamedLength = body.size();
            // Sends the body in at most 40 pieces with 100 ms before each, about 4 s in all. A
            // body of 4000 bytes goes out 101 bytes at a time: 39 full pieces and one of 61. The +
            // 1 keeps a piece from being empty for a body under 40 bytes. The body is captured by
            // value because the server calls this after the block has ended.
            answer.piece = [body](qint64 offset) {
                std::this_thread::sleep_for(100ms);
                return body.mid(offset, body.size() / 40 + 1);
            };
            env->server().answer(QStringLiteral("POST"), tables, answer);
        } else if (disk) {
            // Moves what the write-ahead log holds into the database file and cuts the log to
            // nothing. Otherwise the cycle could write into room the log already has and succeed
            // on a full disk.
            StoreSql::query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            disk->fill();
        } else if (fault == QLatin1String("read-only")) {
            // SQLite keeps this setting on the connection: reads go on, writes are refused. The
            // page can thus still load its list while the cycle cannot store what it received.
            StoreSql::query(QStringLiteral("PRAGMA query_only = ON"));
        }

        const QString shown = messageAfterClicking(button);
        // Both faults are lifted before the first comparison. A QCOMPARE that fails leaves the
        // function at once, and the store would then stay read-only, or the disk full, for the
        // cleanup. For the other faults this changes nothing.
        StoreSql::query(QStringLiteral("PRAGMA query_only = OFF"));
        if (disk)
            disk->makeRoom();
        QCOMPARE(shown, said);
        QCOMPARE(messages.last().background->name(),
                 said == QStringLiteral("Synchronisation terminée.") ? QStringLiteral("#388e3c") : QStringLiteral("#f57c00"));
        // The message alone would not prove it: the 400 rooms sent in pieces must all be in the
        // store.
        if (fault == QLatin1String("slow"))
            QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_salle WHERE ecole_uuid = 'e-a'")).size(), rooms);
        if (disk) {
            // The disk is local to this function and goes away when it returns, before cleanup
            // runs. The window and the database on it have to be let go of here, in that order,
            // since the page uses the store.
            root.reset();
            await(AppDatabase::instance().fermerEtRenommer());
        }
    }

    void manualSyncWithoutConnectionWarnsAndStillReloads()
    {
        addThreeSchools();
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        // Set after the home's first cycle, so that only the clicked one is cut off. Names under
        // "invalid" are reserved and do not resolve, so no server can answer.
        qputenv("DORVEL_SERVER_URL", "https://dorvel-test.invalid");
        sync.setDurations(300ms, 1200s);
        addEcole("e-d", "Daring", "Enseignant", "2024-01-01");
        auto* dashboard = qobject_cast<SchoolsDashboard*>(page->body());
        dashboard->header()->syncButton()->click();
        QVERIFY(page->isSyncing());
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().text, QStringLiteral("Synchronisation impossible (pas de connexion ou déjà en cours)."));
        QCOMPARE(messages.first().background->name(), QStringLiteral("#f57c00"));
        // The list is waited for after the warning: the failed cycle stores nothing, yet the
        // fourth school must appear, because the page reads its list again whatever the outcome.
        QVERIFY(waitUntil([&] { return loaded(page); }));
        QCOMPARE(names(page).size(), 4);
    }

    // The page's first cycle is kept running by slow answers and a second one is asked for on top
    // of it. The message is the one also used without a connection.
    void manualSyncDuringABackgroundCycleAnswersTheOverlap()
    {
        addThreeSchools();
        // Every request takes 600 ms to be refused, which keeps the first cycle running well past
        // the load of the list and leaves time for the click.
        env->server().setFallback([](const LocalTestServer::Request&) {
            LocalTestServer::Answer answer;
            answer.status = 404;
            answer.body = R"({"detail":"Not Found"})";
            answer.delay = 600ms;
            return answer;
        });
        // showLoadedHome would wait for the cycle to end, and with it the overlap this test is
        // about.
        ListeEcolesPage* page = showHome();
        QVERIFY(waitUntil([&] { return loaded(page); }));
        QVERIFY(sync.isSyncRunning());
        QTest::mouseClick(page->syncButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().text, QStringLiteral("Synchronisation impossible (pas de connexion ou déjà en cours)."));
        // The refused click must not have stopped the cycle that was running; it also shows that
        // the answer came while that cycle was still under way.
        QVERIFY(sync.isSyncRunning());
    }

    // The periodic cycles run while the home is there; one that stored rows (here the stamp of
    // a school it sent) shows them in the list, in place, without the loading ring.
    void backgroundCyclesShowWhatTheyStored()
    {
        addThreeSchools();
        env->answerTheRestAsUpToDate();
        // The server's answer to a school that was sent: its uuid with the stamp 7, which the
        // cycle is to store in the school's sync column.
        env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/ecole"), 200,
                                 R"({"status":"ok","data":[{"uuid":"e-d","new_sync":7}]})");
        // Set before the home is shown, since showing it starts the periodic cycles. A pause of
        // 200 ms brings several of them within the test.
        sync.setDurations(1000ms, 200ms);
        ListeEcolesPage* page = showHome();
        QVERIFY(waitUntil([&] { return loaded(page); }));
        QVERIFY(sync.isBackgroundSyncStarted());
        QCOMPARE(names(page).size(), 3);
        // Kept only to compare with the body after the update; it is not used as a widget again.
        QWidget* dashboard = page->body();
        // A school created here meanwhile: the cycle sends it and keeps the stamp the server gives.
        addEcole("e-d", "Daring", "Enseignant", "2024-01-01");
        // addEcole writes a school the server already knows, with the stamp 1. Putting it back to
        // 0 makes it one that has yet to be sent, which the next cycle picks up.
        StoreSql::execute(QStringLiteral("UPDATE dorvel_ecole SET sync = 0 WHERE uuid = 'e-d'"));
        bool ring = false;
        QVERIFY(waitUntil([&] {
            // The wait's condition doubles as a watch: each time it is checked it remembers
            // whether the page was loading, so a ring seen at any check on the way fails the test
            // afterwards.
            ring = ring || page->isLoading();
            return names(page).size() == 4;
        }));
        QVERIFY(!ring);
        QCOMPARE(names(page).last(), QStringLiteral("Daring"));
        QVERIFY(cardNamed(page, QStringLiteral("Daring")));
        QVERIFY(page->body() != dashboard);
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT sync FROM dorvel_ecole WHERE uuid = 'e-d'")).first().integer("sync"),
                 std::optional<qint64>(7));
        // The cycles belong to the home being there: dropping the window has to end them.
        root.reset();
        QVERIFY(!sync.isBackgroundSyncStarted());
    }

    // The action is the object name of the menu's entry. The flag says whether the list is read
    // again on the way back: yes after the two wizards, which can change the user's schools, no
    // after the statistics.
    void wizardsAndStatisticsOpenFromTheMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("new school") << "_MenuAction.nouvelle" << true;
        QTest::newRow("join a school") << "_MenuAction.rejoindre" << true;
        QTest::newRow("statistics") << "_MenuAction.statistiques" << false;
    }

    void wizardsAndStatisticsOpenFromTheMenu()
    {
        QFETCH(QString, action);
        QFETCH(bool, reloads);
        addThreeSchools();
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        auto* menu = page->findChild<QMenu*>("appBarMenu");
        QStringList entries;
        for (QAction* item : menu->actions())
            entries << item->text();
        QCOMPARE(entries, QStringList({"Nouvelle école", "Rejoindre école", "Statistiques école"}));
        // The entry is triggered directly, without opening the menu on screen; how the menu opens
        // has a test of its own below.
        menu->findChild<QAction*>(action)->trigger();
        QVERIFY(waitUntil([&] { return root->navigator()->top() != page; }));
        QWidget* opened = root->navigator()->top();
        if (action == "_MenuAction.nouvelle")
            QVERIFY(qobject_cast<NouvelleEcolePage*>(opened));
        else if (action == "_MenuAction.rejoindre")
            QVERIFY(qobject_cast<RejoindrEcolePage*>(opened));
        else
            QVERIFY(qobject_cast<StatistiquesEcolePage*>(opened));
        // Written while the other page is on top, so the count after the pop tells the cases
        // apart: 4 names when the list was read again, 3 when it was not.
        addEcole("e-d", "Daring", "Enseignant", "2024-01-01");
        root->navigator()->pop();
        if (reloads) {
            QVERIFY(waitUntil([&] { return loaded(page) && names(page).size() == 4; }));
            return;
        }
        QVERIFY(waitUntil([&] { return loaded(page); }));
        // An absence is being checked, so a reload that should not happen is given time to show
        // before the names are counted.
        runFor(100);
        QCOMPARE(names(page).size(), 3);
    }

    // The menu opens under its button, right edges aligned, inside the window, which here stands
    // clear of the screen's right edge.
    void menuOpensInsideTheWindowUnderItsButton_data()
    {
        // Gives one row for each name and width, in the "width" column the test fetches.
        Screenshots::addWidths({{"narrow", 420}, {"wide", 700}});
    }

    void menuOpensInsideTheWindowUnderItsButton()
    {
        QFETCH(int, width);
        ListeEcolesPage* page = showLoadedHome(width);
        QVERIFY(page);
        auto* button = page->findChild<QToolButton*>("appBarMenuButton");
        auto* menu = page->findChild<QMenu*>("appBarMenu");
        QRect opened;
        QTimer probe;
        // An open menu can run an event loop of its own and hold the click until it closes. The
        // timer goes on firing inside that loop, so it is what reads the menu's place and then
        // closes it; without it the test could hang on the click.
        connect(&probe, &QTimer::timeout, this, [&] {
            if (menu->isVisible()) {
                opened = menu->geometry();
                // With DORVEL_SCREENSHOTS set to a folder, the window with its open menu is saved
                // there: the menu is a window of its own, drawn here where it stands on the main one.
                if (const QString folder = Screenshots::folder(); !folder.isEmpty()) {
                    QPixmap picture = root->grab();
                    QPainter painter(&picture);
                    painter.drawPixmap(root->mapFromGlobal(menu->pos()), menu->grab());
                    painter.end();
                    picture.save(QStringLiteral("%1/ecoles_menu_%2.png").arg(folder).arg(width));
                }
                menu->close();
            }
        });
        probe.start(10);
        QTest::mouseClick(button, Qt::LeftButton);
        // The rectangle stays null until the timer has seen the menu open, so this covers a click
        // that returns before the menu shows as well as one that returns after it closed.
        QVERIFY(waitUntil([&] { return !opened.isNull(); }));
        // The menu is a window of its own and its geometry is in screen coordinates, so the window
        // and the button's corner are mapped to the screen too.
        const QRect window(root->mapToGlobal(QPoint(0, 0)), root->size());
        const QPoint buttonCorner = button->mapToGlobal(QPoint(button->width(), button->height()));
        QVERIFY2(window.contains(opened), qPrintable(QStringLiteral("menu %1,%2 %3x%4 in window of width %5")
                                                         .arg(opened.x()).arg(opened.y()).arg(opened.width())
                                                         .arg(opened.height()).arg(window.width())));
        // QRect::right() is the last column inside: a menu at x 500, 200 wide, has right() 699.
        // The button's corner is one past its last column, hence the + 1.
        QCOMPARE(opened.right() + 1, buttonCorner.x());
        QCOMPARE(opened.top(), buttonCorner.y());
    }

    // Six taps on the title only count; the seventh opens the question and sets the count back to
    // 0. Cancelling it must leave the mode and the database file as they were.
    void sevenTitleTapsAskBeforeSwitching()
    {
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        QVERIFY(page->title()->isBadgeVisible());
        for (int tap = 0; tap < 6; ++tap)
            QTest::mouseClick(page->title(), Qt::LeftButton);
        QCOMPARE(page->titleTapCount(), 6);
        // Gives a dialog opened too early the time to appear before its absence is checked.
        runFor(50);
        QVERIFY(!visibleDialog("productionSwitchDialog"));
        QTest::mouseClick(page->title(), Qt::LeftButton);
        QCOMPARE(page->titleTapCount(), 0);
        QDialog* dialog = shownDialog("productionSwitchDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<PlainLabel*>("dialogTitle")->text(), QStringLiteral("Attention — action irréversible"));
        // Only the buttons close it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Asks the dialog to close as its window frame would; like Escape above, the request has
        // to be ignored.
        dialog->close();
        runFor(50);
        QVERIFY(visibleDialog("productionSwitchDialog"));
        dialog->findChild<QPushButton*>("cancelButton")->click();
        QVERIFY(waitUntil([] { return !visibleDialog("productionSwitchDialog"); }));
        QCOMPARE(AppMode::instance().mode(), AppModeValue::demo);
        QVERIFY(QFile::exists(AppDatabase::databasePath()));
    }

    void titleTapsDoNothingInProduction()
    {
        // The mode is switched before the home is made, so that the page is built in production
        // from the start and has no badge on its title.
        await(AppMode::instance().activerProduction());
        ListeEcolesPage* page = showLoadedHome();
        QVERIFY(page);
        QVERIFY(!page->title()->isBadgeVisible());
        for (int tap = 0; tap < 7; ++tap)
            QTest::mouseClick(page->title(), Qt::LeftButton);
        // The taps are not counted at all here, which is more than having a full count do nothing:
        // after seven, a count that merely went back to 0 would look the same, so the missing
        // dialog is checked as well.
        QCOMPARE(page->titleTapCount(), 0);
        runFor(100);
        QVERIFY(!visibleDialog("productionSwitchDialog"));
    }
};

QTEST_MAIN(TestListeEcoles)
#include "test_liste_ecoles.moc"
