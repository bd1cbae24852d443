/*
 * Drives the school statistics page through its widgets, over a database filled by SQL and a
 * server whose answers each test scripts. Before each test, init sets up the environment, the
 * connection and one local user; the test then inserts its sheets and rows and calls showPage,
 * which pushes the page and waits for its first load. From there the test picks filters or clicks
 * buttons and compares labels, snack bar messages, stored rows and received requests. Rows must be
 * in place before showPage, or be followed by a reload, to appear in the list. Since the page
 * works asynchronously, tests wait on its loading flag or on the number of messages before they
 * check a result.
 */
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "main/wheel_notch.h"
#include "pages/statistics/champ_liste.h"
#include "pages/statistics/feuille_choix.h"
#include "pages/statistics/photos_ecole_dialog.h"
#include "pages/statistics/rapport_statistiques_pdf.h"
#include "pages/statistics/saisie_statistiques_ecole_page.h"
#include "pages/statistics/statistique_card.h"
#include "pages/statistics/statistique_ecole_form_page.h"
#include "pages/statistics/statistique_resume.h"
#include "pages/statistics/statistiques_disponibles.h"
#include "pages/statistics/statistiques_ecole_page.h"
#include "pages/statistics/statistiques_filtrage.h"
#include "pages/statistics/statistiques_filtres.h"
#include "pages/statistics/statistiques_grid.h"
#include "pages/statistics/statistiques_pager.h"
#include "platform/core/shared_library.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "received/unsent_change.h"
#include "sqlite/sql_connection.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/server_test_environment.h"
#include "widgets/filter_dropdown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace {

// Common start of the paths scripted on the server; the same prefix is used to look up received
// requests, so both sides change together.
const QString kApi = QStringLiteral("/demo/api");

// Keeps the order of the list, so that one comparison checks both which schools are shown and how
// they are sorted.
QStringList names(const QList<ResumeEcole>& resumes)
{
    QStringList out;
    for (const ResumeEcole& resume : resumes)
        out << resume.fiche.textOr(QStringLiteral("nom_etablissement"));
    return out;
}

} // namespace

// Qt Test runs the private slots one by one on a single object. A slot ending in _data supplies
// the rows for the slot of the same name, and init and cleanup surround each of those rows, so a
// data-driven test starts with a fresh database for every row. The helpers among the slots that
// return a value or sit in the plain private section are not run as tests.
class TestStatistiquesEcolePage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServerTestEnvironment> env;
    std::unique_ptr<MyApp> root;
    std::shared_ptr<SqlConnection> db;
    // Handed to showRoot with each window. Tests wait for its size to grow, as the message comes
    // at the end of a send, a download or a failed action.
    QList<SnackBarMessage> messages;

    // Blocks until the statement has finished, so that the next line of a test can rely on its
    // effect.
    void exec(const QString& sql, const QVariantList& args = {}) { await(db->execute(sql, args)); }
    // Gives the first column of the first row, or an invalid QVariant when nothing matches.
    // Queries passed here select a single column; an invalid result read with toLongLong() gives
    // 0, which no test expects as a stored value.
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        const SqlRows rows = await(db->query(sql, args));
        return rows.isEmpty() ? QVariant() : rows.first().begin()->second;
    }

    // Adds a school sheet. With the default sync of 0 it counts as waiting to be sent; a test that
    // wants a sheet already sent passes a positive stamp. Empty zone and type texts are stored as
    // NULL, as for a sheet where they were never filled in.
    void addSheet(const QString& uuid, const QString& nom, qint64 sync = 0, const QString& province = QString(),
                  const QString& educ = QString(), const QString& type = QString(), const QString& owner = "u-local")
    {
        // The id is the row count plus one: 1 for the first sheet, 2 for the second. It has to be
        // positive, because a negative id marks a row as deleted or unsent, and deletionAsksFirst
        // counts on the first sheet having id 1.
        exec(QStringLiteral("INSERT INTO info_ecole (uuid, id, sync, utilisateur_uuid, nom_etablissement, province, "
                            "province_educationnelle, type_ecole) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {uuid, value("SELECT COUNT(*) + 1 FROM info_ecole"), sync, owner, nom,
              province.isEmpty() ? QVariant() : province, educ.isEmpty() ? QVariant() : educ,
              type.isEmpty() ? QVariant() : type});
    }

    // Adds a pupil row for one school year and term. The defaults make a finished row that is
    // waiting to be sent; terminee 0 makes it a draft, which is shown as waiting but is not sent.
    void addPupil(const QString& uuid, const QString& sheet, const QString& annee, const QString& trimestre,
                  qint64 sync = 0, int terminee = 1, const QString& niveau = "Enseignement primaire",
                  const QVariant& salles = QVariant())
    {
        // The stored total nbre_eleve is 0 on purpose beside 12 boys and 15 girls: the card must
        // show 27, which can only come from adding the two.
        exec(QStringLiteral("INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, annee_scoalire, trimestre, "
                            "niveau_option, nbre_eleve, nbre_eleve_garcon, nbre_eleve_fille, nbre_salle, terminee) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 12, 15, ?, ?)"),
             {uuid, value("SELECT COUNT(*) + 1 FROM statistiques_ecole"), sync, sheet, annee, trimestre, niveau, salles,
              terminee});
    }

    // Adds a staff row whose total agrees with its parts, 10 = 4 + 6. It is tied to a pupil row
    // only through the sheet, the year and the term, so these texts must be written exactly alike
    // on both sides.
    void addStaff(const QString& uuid, const QString& sheet, const QString& annee, const QString& trimestre,
                  qint64 sync = 0)
    {
        exec(QStringLiteral("INSERT INTO statistiques_ecole_personnel (uuid, id, sync, info_ecole_uuid, annee_scoalire, "
                            "trimestre, nbre_enseignant, nbre_enseignant_homme, nbre_enseignant_femme) "
                            "VALUES (?, ?, ?, ?, ?, ?, 10, 4, 6)"),
             {uuid, value("SELECT COUNT(*) + 1 FROM statistiques_ecole_personnel"), sync, sheet, annee, trimestre});
    }

    // Opens the page over an empty home widget and returns it once its first load is over, or
    // nullptr if the load does not end in time. It cannot use QVERIFY itself, since that macro
    // returns without a value, so callers check the pointer. A load that fails also ends the wait:
    // the page is returned with its error shown.
    StatistiquesEcolePage* showPage(int width = 1300, int height = 900)
    {
        auto* home = new QWidget;
        showRoot(root, home, {width, height}, messages);
        auto* page = new StatistiquesEcolePage;
        auto pushed = root->navigator()->push(page);
        // The result of the push is not waited for; the page's own loading flag tells when the
        // test may go on.
        Q_UNUSED(pushed);
        if (!waitUntil([&] { return !page->enChargement(); }))
            return nullptr;
        // Lets the event loop run a little after the load, so that events still queued are handled
        // before the test looks at the widgets.
        runFor(20);
        return page;
    }

    static FilterDropdown* liste(StatistiquesEcolePage* page, const QString& label)
    {
        return page->filtres()->liste(label);
    }

    // Chooses an entry as a user would. An empty text stands for the first entry, "Toutes", which
    // lifts the filter.
    static void choisir(StatistiquesEcolePage* page, const QString& label, const QString& texte)
    {
        QComboBox* combo = liste(page, label)->combo();
        const int index = texte.isEmpty() ? 0 : combo->findText(texte);
        // findText() gives -1 for a text that is not in the list. The macro marks the test as
        // failed but leaves only this helper, so the calling test still runs on.
        QVERIFY2(index >= 0, qPrintable(texte));
        combo->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so it is emitted by hand to make the page react.
        Q_EMIT combo->activated(index);
    }

    QStringList texts() const
    {
        QStringList out;
        for (const SnackBarMessage& message : messages)
            out << message.text;
        return out;
    }

private Q_SLOTS:
    // Runs once, before any test has built a window.
    void initTestCase() { MyApp::configureToolkit(); }

    // Runs before each test and each data row. The database is initialised before its connection
    // is asked for, and the user row is written through that connection.
    void init()
    {
        env = std::make_unique<ServerTestEnvironment>();
        await(AppDatabase::instance().initialize());
        db = await(AppDatabase::instance().database());
        // This uuid is the default owner in addSheet. A sheet with another owner is read-only on
        // the page, so tests that edit, send or delete depend on this match.
        exec(QStringLiteral("INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, type_utilisateur) "
                            "VALUES ('u-local', 1, 1, 'Moi', 1)"));
        // The test object lives on from one test to the next; without this, waits such as
        // messages.size() == 2 would count earlier messages.
        messages.clear();
    }

    // Runs after a failed test too. The window goes first, so that no page is left alive when the
    // connection and then the environment are released.
    void cleanup()
    {
        root.reset();
        db.reset();
        env.reset();
    }

    void normalisation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        // Capitals are lowered and the accented letters used in French lose their accent, one
        // letter for one letter.
        QTest::newRow("accents") << QStringLiteral("ÉCOLE àâä éèêë îï ôö ùûü ç") << QStringLiteral("ecole aaa eeee ii oo uuu c");
        // Folding covers a set of letters and is not a general removal of accents: Ñ is lowered
        // but keeps its tilde, Œ stays one letter, and á and ú keep their acute accent.
        QTest::newRow("others kept") << QStringLiteral("Ñandú Œuvre á") << QStringLiteral("ñandú œuvre á");
    }

    void normalisation()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(StatistiquesFiltrage::_normaliserRecherche(text), normalised);
    }

    // Checks the plain functions beneath the page without opening it: how a staff row is found for
    // a pupil row, when a row counts as unsent, and how values become text.
    void periodPairingAndSentTest()
    {
        const SqlRow eleve{{"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"}};
        const SqlRow sansTrimestre{{"annee_scoalire", "2025-2026"}, {"trimestre", QVariant()}};
        const SqlRows personnel{SqlRow{{"uuid", "a"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "2 ème trimestre"}},
                                SqlRow{{"uuid", "b"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"}},
                                SqlRow{{"uuid", "c"}, {"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"}},
                                SqlRow{{"uuid", "d"}, {"annee_scoalire", "2025-2026"}, {"trimestre", ""}}};
        // The year and the term must both match. Row a has another term; b and c both match, and
        // the first in the list wins.
        QCOMPARE(StatistiquesFiltrage::_trouverStatistiquePersonnel(eleve, personnel)->textOr("uuid"), QStringLiteral("b"));
        // A missing term and an empty one are the same period: the pupil row has a null term, row
        // d an empty text, and they are paired.
        QCOMPARE(StatistiquesFiltrage::_trouverStatistiquePersonnel(sansTrimestre, personnel)->textOr("uuid"), QStringLiteral("d"));
        // With neither year nor term, the key is still one character long, the NUL that is its
        // fixed part, and so is not an empty string.
        QCOMPARE(StatistiquesFiltrage::_clePeriodeStatistique(SqlRow()), QString(QChar(0)));
        // A row is held as unsent when its sync is 0, negative or missing, or when its id is
        // negative even though sync is positive. Only the last case, with both positive, counts as
        // sent.
        QVERIFY(UnsentChange::heldBy(QStringLiteral("statistiques_ecole"), SqlRow{{"sync", 0}, {"id", 3}}));
        QVERIFY(UnsentChange::heldBy(QStringLiteral("statistiques_ecole"), SqlRow{{"sync", -4}, {"id", 3}}));
        QVERIFY(UnsentChange::heldBy(QStringLiteral("statistiques_ecole"), SqlRow{{"sync", 4}, {"id", -3}}));
        QVERIFY(UnsentChange::heldBy(QStringLiteral("statistiques_ecole"), SqlRow{{"id", 3}}));
        QVERIFY(!UnsentChange::heldBy(QStringLiteral("statistiques_ecole"), SqlRow{{"sync", 4}, {"id", 3}}));
        // A whole double keeps its ".0", which the card's GPS line shows again as "Lat. 12.0"; a
        // value that is not set becomes an empty string instead of a zero.
        QCOMPARE(StatistiquesFiltrage::texteValeur(12.0), QStringLiteral("12.0"));
        QCOMPARE(StatistiquesFiltrage::texteValeur(-4.3217), QStringLiteral("-4.3217"));
        QCOMPARE(StatistiquesFiltrage::texteValeur(QVariant()), QString());
    }

    void listIsOrderedAndSearched()
    {
        addSheet("s1", "École du Centre");
        addSheet("s2", "ECOLE DU LAC");
        addSheet("s3", "athénée royal");
        addSheet("s4", "Mañana");
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        // Case of ASCII letters aside; an accented capital after every letter A to Z.
        QCOMPARE(names(page->resumesAffiches()), QStringList({"athénée royal", "ECOLE DU LAC", "Mañana", "École du Centre"}));
        QCOMPARE(page->filtres()->compte()->text(), QStringLiteral("4 sur 4 établissements"));

        QLineEdit* recherche = page->filtres()->recherche();
        // Blanks around the search are dropped and both sides are normalised, so "ecole" finds the
        // sheet written in capitals as well as the one with an accent.
        recherche->setText(QStringLiteral("  ecole "));
        QCOMPARE(names(page->resumesAffiches()), QStringList({"ECOLE DU LAC", "École du Centre"}));
        QCOMPARE(page->filtres()->compte()->text(), QStringLiteral("2 sur 4 établissements"));
        // The number in brackets is the count of active filters, and the search counts as one of
        // them.
        QCOMPARE(page->filtres()->reinitialiserBouton()->text(), QStringLiteral("Réinitialiser (1)"));
        recherche->setText(QStringLiteral("ÉCOLE"));
        QCOMPARE(page->resumesAffiches().size(), 2);
        // ñ is not folded to n, so "mana" does not find "Mañana", while "mañ" below does.
        recherche->setText(QStringLiteral("mana"));
        QVERIFY(page->resumesAffiches().isEmpty());
        QCOMPARE(page->contenuAffiche()->objectName(), QStringLiteral("etatVide"));
        recherche->setText(QStringLiteral("mañ"));
        QCOMPARE(names(page->resumesAffiches()), QStringList({"Mañana"}));

        // Blanks only: every sheet, the clear button, no reset.
        recherche->setText(QStringLiteral("   "));
        QCOMPARE(page->resumesAffiches().size(), 4);
        // The clear button follows the raw text of the field, the reset button the filters in
        // force: three blanks are a text to clear but not a filter.
        QVERIFY(page->filtres()->effacer()->isVisibleTo(page));
        QVERIFY(!page->filtres()->reinitialiserBouton()->isVisibleTo(page));
        page->filtres()->effacer()->click();
        QCOMPARE(recherche->text(), QString());
        QVERIFY(!page->filtres()->effacer()->isVisibleTo(page));
    }

    // The three zone lists depend on each other: a list is enabled once the one above it has a
    // choice, and changing a choice drops those below it. Sheet k has a province, an educational
    // province and a type but no sub-province, which decides the counts below.
    void zoneFiltersCascade()
    {
        addSheet("k", "Lycée Kin", 0, "Kinshasa", "Funa", "Catholique (ECCATH)");
        addSheet("k2", "Lycée Kin 2", 0, "kinshasa", "Funa");
        addSheet("e", "Lycée Eq", 0, "Équateur", "Équateur 1");
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        QStringList provinces = liste(page, "Province")->labels();
        // The list offers 26 provinces although the three sheets name only two, so the choices do
        // not come from the stored rows. The accented capital sorts last here as well.
        QCOMPARE(provinces.size(), 26);
        QCOMPARE(provinces.last(), QStringLiteral("Équateur"));
        QVERIFY(!liste(page, "Province éducationnelle")->isEnabled());
        QVERIFY(!liste(page, "Sous-province éducationnelle")->isEnabled());

        choisir(page, "Province", "Kinshasa");
        // Exact text: "kinshasa" in small letters is not the same province.
        QCOMPARE(names(page->resumesAffiches()), QStringList({"Lycée Kin"}));
        QVERIFY(liste(page, "Province éducationnelle")->isEnabled());
        QVERIFY(!liste(page, "Sous-province éducationnelle")->isEnabled());
        QCOMPARE(liste(page, "Province éducationnelle")->labels(),
                 QStringList({"Funa", "Lukunga", "Mont-Amba", "Plateau", "Tshangu"}));
        choisir(page, "Province éducationnelle", "Funa");
        QVERIFY(liste(page, "Sous-province éducationnelle")->isEnabled());
        // No sheet has a sub-province, so the third level leaves nothing. All three levels count
        // as filters, hence the 3 on the reset button.
        choisir(page, "Sous-province éducationnelle", "Bumbu");
        QVERIFY(page->resumesAffiches().isEmpty());
        QCOMPARE(page->filtres()->reinitialiserBouton()->text(), QStringLiteral("Réinitialiser (3)"));
        // Bumbu was chosen under Funa. Moving to Lukunga must clear it, both in the page's
        // selection and in the list shown; otherwise a hidden filter would go on emptying the
        // page.
        choisir(page, "Province éducationnelle", "Lukunga");
        QCOMPARE(page->selection().sousProvince, std::nullopt);
        QCOMPARE(liste(page, "Sous-province éducationnelle")->value(), std::nullopt);

        // Lifting the province lifts the levels under it too, so all three sheets are back and the
        // lower lists are disabled again.
        choisir(page, "Province", QString());
        QCOMPARE(page->selection().provinceEducationnelle, std::nullopt);
        QVERIFY(!liste(page, "Province éducationnelle")->isEnabled());
        QCOMPARE(page->resumesAffiches().size(), 3);

        choisir(page, "Type d’école", "Catholique (ECCATH)");
        // The type and the search make two active filters. The reset must then empty the search
        // field as well as the lists, not just the selection behind them.
        page->filtres()->recherche()->setText("lycée");
        QCOMPARE(page->filtres()->reinitialiserBouton()->text(), QStringLiteral("Réinitialiser (2)"));
        page->filtres()->reinitialiserBouton()->click();
        QCOMPARE(page->filtres()->recherche()->text(), QString());
        for (FilterDropdown* dropdown : page->filtres()->listes())
            QCOMPARE(dropdown->combo()->currentText(), QStringLiteral("Toutes"));
        QVERIFY(!page->filtres()->reinitialiserBouton()->isVisibleTo(page));
    }

    // A period filter keeps a school if it has at least one pupil or staff row of that period. The
    // three sheets cover the cases: no row at all, a staff row only, and one pupil row in each of
    // two terms, the first of them unsent. The sheets themselves carry sync 5, so that the waiting
    // state can come only from their rows.
    void periodFiltersKeepSchoolsWithRowsOfThePeriod()
    {
        addSheet("vide", "A sans ligne", 5);
        addSheet("perso", "B personnel seul", 5);
        addStaff("p1", "perso", "2025-2026", "2 ème trimestre", 7);
        addSheet("mixte", "C mixte", 5);
        addPupil("m1", "mixte", "2025-2026", "1 er Trimestre", 0);
        addPupil("m2", "mixte", "2025-2026", "2 ème trimestre", 8);
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        QCOMPARE(page->resumesAffiches().size(), 3);
        // The list is sorted by name, so index 2 is "C mixte", whose first-term row has sync 0.
        QVERIFY(page->resumesAffiches().at(2).statistiquesNonSynchronisees);
        choisir(page, "Trimestre", "2 ème trimestre");
        const QList<ResumeEcole> shown = page->resumesAffiches();
        QCOMPARE(names(shown), QStringList({"B personnel seul", "C mixte"}));
        // The school stays because of its staff row, although no pupil row is left to show.
        QVERIFY(shown.at(0).statistiques.isEmpty());
        // The mark is worked out from the rows that pass the filter: only m2 with sync 8 is left,
        // so the school shows as synchronised although m1 still waits.
        QVERIFY(!shown.at(1).statistiquesNonSynchronisees);
        StatistiqueCard* carte = page->grille()->carte("mixte");
        QCOMPARE(carte->etat()->text(), QStringLiteral("Synchronisée"));
        // An empty card says whether filters are the reason: this text is for rows hidden or
        // missing under a filter, the one at the end of the test for a school without rows and no
        // filter.
        QCOMPARE(page->grille()->carte("perso")->disponibles()->vide()->text(),
                 QStringLiteral("Aucune saisie élèves pour les filtres courants"));
        choisir(page, "Trimestre", QString());
        // The pointer taken under the filter is still used here: the card is updated in place when
        // the filter changes, and m1 brings the waiting state back.
        QCOMPARE(carte->etat()->text(), QStringLiteral("En attente d’envoi"));
        QCOMPARE(page->grille()->carte("vide")->disponibles()->vide()->text(), QStringLiteral("Aucune saisie trimestrielle"));
    }

    // One sheet with three pupil rows and one staff row, followed from its header lines through
    // the pager to the photo viewer. Rows are shown with the latest period first: r1, then r2,
    // then r3.
    void cardShowsTheSheetAndItsRows()
    {
        addSheet("s", "Institut", 3);
        // Longitude is left unset to check that the GPS line skips a missing part. The photo is in
        // the second place only, with bytes that are not an image.
        exec("UPDATE info_ecole SET latitude = 12.0, altitude = 300.5, photo_2 = ? WHERE uuid = 's'", {QByteArray("nope")});
        // The last argument holds the rooms for each class year, separated by bars; only the first
        // two are given.
        addPupil("r1", "s", "2025-2026", "2 ème trimestre", 4, 1, "Enseignement primaire", "3|2");
        addPupil("r2", "s", "2025-2026", "1 er Trimestre", 4, 0);
        addPupil("r3", "s", "2024-2025", "1 er Trimestre", 4);
        addStaff("p", "s", "2025-2026", "2 ème trimestre", 4);
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        StatistiqueCard* carte = page->grille()->carte("s");
        QVERIFY(carte);
        QCOMPARE(carte->findChild<PlainLabel*>("identifiants")->text(),
                 QStringLiteral("ID DINACOPE : Non renseigné · N° arrêté : Non renseigné"));
        QCOMPARE(carte->findChild<PlainLabel*>("gps")->text(), QStringLiteral("Lat. 12.0 · Alt. 300.5 m"));
        QCOMPARE(carte->findChild<PlainLabel*>("adresse")->text(), QStringLiteral("Adresse non renseignée"));
        // Every row has a positive sync, and that alone decides here: r2 is a draft, yet the card
        // does not show it as waiting.
        QCOMPARE(carte->etat()->text(), QStringLiteral("Synchronisée"));
        StatistiquesDisponibles* pager = carte->disponibles();
        QCOMPARE(pager->entete()->text(), QStringLiteral("Statistiques élèves (3) · Personnel (1)"));
        QCOMPARE(pager->position()->text(), QStringLiteral("1/3"));
        QVERIFY(!pager->precedent()->isEnabled());
        auto* premier = qobject_cast<StatistiqueResume*>(pager->pager()->page(0));
        // The description reads label, total, boys, girls. 27 is 12 + 15, not the 0 stored as the
        // total.
        QCOMPARE(premier->findChild<QWidget*>("ligne:Élèves")->accessibleDescription(), QStringLiteral("Élèves|27|12|15"));
        // The staff row appears on this page because it has the same year and term as r1.
        QCOMPARE(premier->findChild<QWidget*>("ligne:Enseignants")->accessibleDescription(), QStringLiteral("Enseignants|10|4|6"));
        QStringList salles;
        for (QWidget* tile : premier->findChildren<QWidget*>("salle"))
            salles << tile->accessibleName();
        // "3|2" fills the first and second years; the years without a value are shown as 0, up to
        // the six of primary school.
        QCOMPARE(salles, QStringList({"1 ère année=3", "2 ème année=2", "3 ème année=0", "4 ème année=0",
                                      "5 ème année=0", "6 ème année=0"}));
        // Two clicks go from index 0 to 2, the last of three pages, where the next button must be
        // disabled.
        pager->suivant()->click();
        pager->suivant()->click();
        QCOMPARE(pager->index(), 2);
        QVERIFY(!pager->suivant()->isEnabled());
        // Fewer rows than the page index: the last remaining row.
        choisir(page, "Année scolaire", "2025-2026");
        // The filter removes r3 of 2024-2025. The pager widget is kept and its index brought back
        // from 2 to 1, as only indexes 0 and 1 are left; the page then shown is r2, the draft.
        QCOMPARE(carte->disponibles(), pager);
        QCOMPARE(pager->index(), 1);
        QCOMPARE(pager->position()->text(), QStringLiteral("2/2"));
        QCOMPARE(qobject_cast<StatistiqueResume*>(pager->pager()->page(1))->findChild<PlainLabel*>("niveauResume")->text(),
                 QStringLiteral("Enseignement primaire · Brouillon"));

        // One photo, which cannot be decoded.
        QVERIFY(carte->photosBouton()->isEnabled());
        carte->photosBouton()->click();
        auto* viewer = qobject_cast<PhotosEcoleDialog*>(visibleDialog("photosEcoleDialog"));
        QVERIFY(viewer);
        // A photo that cannot be decoded still counts as a photo, and with a single one there is
        // nowhere to go, so both arrows are hidden.
        QCOMPARE(viewer->compteur()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!viewer->precedente()->isVisibleTo(viewer));
        QVERIFY(!viewer->suivante()->isVisibleTo(viewer));
        viewer->reject();
    }

    // Waiting and ready to be sent are two different things: the card shows an unsent draft as
    // waiting, but neither the card's button nor the panel's sends it. Each says so in its own
    // message and the server hears nothing.
    void nothingPendingMakesNoRequest()
    {
        addSheet("s", "Déjà envoyée", 6);
        // Sync 0 makes the row unsent and terminee 0 makes it a draft; the sheet itself is already
        // sent, so nothing remains to send.
        addPupil("r", "s", "2025-2026", "1 er Trimestre", 0, 0);
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        StatistiqueCard* carte = page->grille()->carte("s");
        QCOMPARE(carte->etat()->text(), QStringLiteral("En attente d’envoi"));
        carte->envoyerBouton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(texts(), QStringList({"Aucune donnée en attente pour cette école."}));
        QVERIFY(messages.first().floating);
        page->filtres()->envoyerBouton()->click();
        // Waits for a second message and not just for any message, since the one from the card is
        // still in the list.
        QVERIFY(waitUntil([&] { return messages.size() == 2; }));
        QCOMPARE(messages.last().text, QStringLiteral("Aucune donnée en attente d’envoi."));
        QVERIFY(env->server().requests().isEmpty());
    }

    // Sends one school in three requests: create a draft of the sheet, commit it, then post its
    // pupil rows. The other buttons are pressed while the first request is still open.
    void sendCountsAndOneSendAtATime()
    {
        addSheet("s", "À envoyer");
        addPupil("r1", "s", "2025-2026", "1 er Trimestre");
        addSheet("t", "Autre");
        // The 300 ms delay keeps the send open long enough for the clicks below to fall within it.
        env->server().answerJson("POST", kApi + "/info-ecole/brouillons", 200, R"({"data":{"draft_id":"d1"}})", 300ms);
        // A commit without a stamp leaves the sheet waiting and is not counted.
        env->server().answerJson("POST", kApi + "/info-ecole/brouillons/d1/commit", 200, R"({"status":"ok"})");
        // new_sync is the stamp the page must store in row r1, which is read back from the
        // database at the end.
        env->server().answerJson("POST", kApi + "/statistiques-ecole/bulk", 200,
                                 R"({"data":[{"uuid":"r1","id":1,"new_sync":9}]})");
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        page->grille()->carte("s")->envoyerBouton()->click();
        // No waiting here: the school must be marked as being sent by the time click() returns, or
        // a second click could start another send.
        QVERIFY(page->ecolesEnEnvoi().contains("s"));
        QVERIFY(!page->grille()->carte("s")->envoyerBouton()->isEnabled());
        // One send at a time: the other card's button and the panel's do nothing meanwhile.
        page->grille()->carte("t")->envoyerBouton()->click();
        page->filtres()->envoyerBouton()->click();
        QCOMPARE(page->ecolesEnEnvoi(), QSet<QString>({"s"}));
        QVERIFY(!page->envoiGlobalEnCours());
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        // Two items were to go, sheet s and row r1. The commit came back without a stamp, so only
        // the row counts: 1 of 2. Sheet t is not in the total.
        QCOMPARE(texts(), QStringList({"1 sur 2 donnée(s) envoyée(s)."}));
        QVERIFY(page->ecolesEnEnvoi().isEmpty());
        // Draft, commit and bulk. A send started by either of the other two clicks would have
        // added requests.
        QCOMPARE(env->server().requests().size(), 3);
        QCOMPARE(value("SELECT sync FROM statistiques_ecole WHERE uuid = 'r1'").toLongLong(), 9);
        // The list is loaded again after a send; the other card's button is checked once that is
        // over.
        QVERIFY(waitUntil([&] { return !page->enChargement(); }));
        QVERIFY(page->grille()->carte("t")->envoyerBouton()->isEnabled());
    }

    // A send from the panel that the server answers with 304 must leave the page usable: both the
    // flag and the button's busy state are cleared, and no load is left running.
    void failedSendClearsItsBusyMarkAndShowsRed()
    {
        addSheet("s", "Refusée");
        // 304 is not an error code in HTTP, but it creates no draft, so the send has to treat it
        // as a failure. With an empty body, the message is built from the status.
        env->server().answerJson("POST", kApi + "/info-ecole/brouillons", 304, QByteArray());
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        page->filtres()->envoyerBouton()->click();
        QVERIFY(page->filtres()->envoyerBouton()->isBusy());
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().text,
                 QStringLiteral("Envoi impossible : Bad state: Erreur serveur (304) lors de la création du brouillon."));
        // The error colour is the sign of failure that sets this message apart from the results of
        // a send.
        QCOMPARE(messages.first().background, std::optional<QColor>(Theme::colors().error));
        QVERIFY(!page->envoiGlobalEnCours());
        QVERIFY(!page->filtres()->envoyerBouton()->isBusy());
        QVERIFY(!page->enChargement());
    }

    // Downloads sheets, pupil rows and staff rows in turn for the chosen zone. The counts of the
    // first two answers are added up: one sheet and one row make "2 sur 2".
    void downloadAsksForTheZoneAndCounts()
    {
        // The 200 ms delay leaves time to see the button's busy state and its changed text before
        // the answer arrives.
        env->server().answerJson("POST", kApi + "/info-ecole/sync", 200,
                                 R"({"data":[{"action":"I","uuid":"far","id":40,"sync":3,"nom_etablissement":"Lointaine",
                                     "province":"Kinshasa","province_educationnelle":"Funa","utilisateur_uuid":"u-x"}]})",
                                 200ms);
        env->server().answerJson("POST", kApi + "/statistiques-ecole/sync", 200,
                                 R"({"data":[{"action":"I","uuid":"row","id":2,"sync":4,"info_ecole_uuid":"far"}]})");
        env->server().answerJson("POST", kApi + "/statistiques-ecole-personnel/sync", 200, R"({"data":[]})");
        // At a width of 800 the filters are in their narrow form, so this test also covers the
        // download button there.
        StatistiquesEcolePage* page = showPage(800);
        QVERIFY(page);
        QVERIFY(!page->filtres()->estLarge());
        choisir(page, "Province", "Kinshasa");
        choisir(page, "Province éducationnelle", "Funa");
        page->filtres()->telechargerBouton()->click();
        QVERIFY(page->filtres()->telechargerBouton()->isBusy());
        QCOMPARE(page->filtres()->telechargerBouton()->text(), QStringLiteral("Chargement..."));
        // A download does not block the send button.
        QVERIFY(page->filtres()->envoyerBouton()->isEnabled());
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(texts(), QStringList({"2 sur 2 statistique(s) traitée(s)."}));
        QCOMPARE(messages.first().background, std::optional<QColor>(QColor(56, 142, 60)));
        QCOMPARE(page->filtres()->telechargerBouton()->text(), QStringLiteral("Télécharger"));
        const auto body = env->server().requestsTo(kApi + "/info-ecole/sync").first().body;
        QVERIFY(body.contains(R"("province":"Kinshasa")"));
        QVERIFY(body.contains(R"("province_educationnelle":"Funa")"));
        // A zone level without a choice is sent as an empty text, not left out of the request.
        QVERIFY(body.contains(R"("sous_province_educ":"")"));
        // The message may come before the list has been read again, so the sheet is waited for as
        // well. It passes the filters still set, as it lies in Kinshasa and Funa.
        QVERIFY(waitUntil([&] { return !page->enChargement() && page->resumesAffiches().size() == 1; }));
        // The downloaded row reaches its school through info_ecole_uuid, which names the sheet
        // that came with the first answer.
        QCOMPARE(page->resumesAffiches().first().statistiques.size(), 1);
    }

    // A sheet edited here and not yet sent stays as it is when the server's copy comes down,
    // and the message says so.
    void downloadKeepsALocalUnsentEdit()
    {
        // A negative sync marks a sheet with a change still to be sent. The server's copy has the
        // same uuid, a newer stamp and another name, so writing it would lose the local name.
        addSheet("s", "Nom corrigé ici", -5);
        env->server().answerJson("POST", kApi + "/info-ecole/sync", 200,
                                 R"({"data":[{"action":"I","uuid":"s","id":1,"sync":7,"nom_etablissement":"Nom du serveur",
                                     "utilisateur_uuid":"u-local"}]})");
        env->server().answerJson("POST", kApi + "/statistiques-ecole/sync", 200, R"({"data":[]})");
        env->server().answerJson("POST", kApi + "/statistiques-ecole-personnel/sync", 200, R"({"data":[]})");
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        page->filtres()->telechargerBouton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        // The kept sheet is part of the total but not of those processed, and is counted again in
        // the second half of the message.
        QCOMPARE(texts(),
                 QStringList({"0 sur 1 statistique(s) traitée(s) ; 1 modifiée(s) localement conservée(s) en attente d’envoi."}));
        QVERIFY(waitUntil([&] { return !page->enChargement(); }));
        QCOMPARE(names(page->resumesAffiches()), QStringList({"Nom corrigé ici"}));
        QCOMPARE(page->grille()->carte("s")->etat()->text(), QStringLiteral("En attente d’envoi"));
        // The stamp must stay at -5 and not become 7, or the edit would no longer be seen as
        // waiting and would never be sent.
        QCOMPARE(value("SELECT sync FROM info_ecole WHERE uuid = 's'").toLongLong(), -5);
    }

    // Another user's sheet can be looked at here, not edited, sent nor deleted (a deletion would
    // empty it of its rows and leave it listed); a refusal of the server shows its French message
    // in red.
    void sheetOfAnotherUserIsReadOnly()
    {
        addSheet("mine", "La mienne", 3);
        // The same sync as the first sheet, so the owner is the only thing that makes the two
        // cards differ.
        addSheet("theirs", "La sienne", 3, QString(), QString(), QString(), "u-autre");
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        StatistiqueCard* theirs = page->grille()->carte("theirs");
        StatistiqueCard* mine = page->grille()->carte("mine");
        for (const char* tooltip : {"Modifier l’école", "Saisir les statistiques", "Saisir les statistiques du personnel",
                                    "Envoyer cette école"}) {
            QVERIFY2(!theirs->bouton(QString::fromUtf8(tooltip))->isEnabled(), tooltip);
            QVERIFY2(mine->bouton(QString::fromUtf8(tooltip))->isEnabled(), tooltip);
        }
        // Deletion is hidden on another user's sheet, while the four actions above stay visible
        // but disabled.
        QVERIFY(!theirs->bouton(QStringLiteral("Supprimer l’école"))->isVisibleTo(theirs));
        QVERIFY(mine->bouton(QStringLiteral("Supprimer l’école"))->isVisibleTo(mine));
        QVERIFY(mine->bouton(QStringLiteral("Supprimer l’école"))->isEnabled());
        QVERIFY(theirs->findChild<PlainLabel*>("lectureSeule")->isVisibleTo(theirs));
        QVERIFY(!mine->findChild<PlainLabel*>("lectureSeule")->isVisibleTo(mine));

        // The database is changed behind the page's back, so the page has to be told to reload
        // before the card can send the sheet. The sheet starts out as sent and would otherwise
        // have nothing to send.
        exec("UPDATE info_ecole SET sync = -3 WHERE uuid = 'mine'");
        // The server has the last word on ownership. Its message is shown after the usual opening,
        // in place of a text made from the status.
        env->server().answerJson("POST", kApi + "/info-ecole/brouillons", 403,
                                 R"({"status":"error","message":"Modification refusée : cette fiche appartient à un autre utilisateur."})");
        page->_actualiser();
        QVERIFY(waitUntil([&] { return !page->enChargement(); }));
        page->grille()->carte("mine")->envoyerBouton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(texts(), QStringList({"Envoi impossible : Bad state: Modification refusée : cette fiche appartient à un "
                                       "autre utilisateur."}));
        QCOMPARE(messages.first().background, std::optional<QColor>(Theme::colors().error));
    }

    // A failed read of a sheet's rows and a preview library that cannot be loaded are said in
    // red; nothing opens.
    void entryAndReportFailuresAreShown()
    {
        addSheet("s", "Une", 4);
        addPupil("r", "s", "2025-2026", "1 er Trimestre", 4);
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        // The tables are renamed only after the list has loaded, so the card is there to be
        // clicked and the failure comes from the read that the click starts.
        exec("ALTER TABLE statistiques_ecole RENAME TO statistiques_ecole_ailleurs");
        exec("ALTER TABLE statistiques_ecole_personnel RENAME TO personnel_ailleurs");
        page->grille()->carte("s")->bouton(QStringLiteral("Saisir les statistiques"))->click();
        QVERIFY(waitUntil([&] { return messages.size() == 1; }));
        page->grille()->carte("s")->bouton(QStringLiteral("Saisir les statistiques du personnel"))->click();
        QVERIFY(waitUntil([&] { return messages.size() == 2; }));
        for (const SnackBarMessage& message : messages) {
            QVERIFY2(message.text.startsWith(QStringLiteral("Lecture des statistiques impossible : ")), qPrintable(message.text));
            QCOMPARE(message.background, std::optional<QColor>(Theme::colors().error));
        }
        // The page is still on top: no entry page was pushed on either failure.
        QCOMPARE(root->navigator()->top(), page);

        // The replacement stands in for loading the preview library. The co_return after the throw
        // is never reached, but it is what makes the lambda a coroutine, so that the exception
        // travels in the returned task and appears when the task is awaited, not at the call.
        RapportStatistiquesPdf::setApercu([](QWidget*) -> QCoro::Task<> {
            throw SharedLibrary::Missing(QStringLiteral("La bibliothèque libdorvel_print_preview.so ne peut pas être chargée : absente"));
            co_return;
        });
        page->filtres()->rapportBouton()->click();
        QVERIFY(waitUntil([&] { return messages.size() == 3; }));
        // The replacement is set through the class and not on this page, so it would stay in force
        // for later tests. It is taken off only after the message has come, when it is no longer
        // needed.
        RapportStatistiquesPdf::setApercu({});
        QCOMPARE(messages.last().text, QStringLiteral("Aperçu du rapport impossible : La bibliothèque "
                                                      "libdorvel_print_preview.so ne peut pas être chargée : absente"));
        QCOMPARE(messages.last().background, std::optional<QColor>(Theme::colors().error));
    }

    // One unreadable table is enough for the whole load to fail. The stored sheet is then not
    // counted, and the count reads "0 sur 0" with the noun in the singular.
    void failedLoadShowsTheErrorAndCountsZero()
    {
        addSheet("s", "Une");
        exec("DROP TABLE statistiques_ecole_personnel");
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        QCOMPARE(page->contenuAffiche()->objectName(), QStringLiteral("erreur"));
        QVERIFY(page->findChild<PlainLabel*>("erreurChargement")->text().startsWith("Impossible de charger les statistiques.\n"));
        QCOMPARE(page->filtres()->compte()->text(), QStringLiteral("0 sur 0 établissement"));
    }

    // Goes through the confirmation twice, first refusing and then accepting, and reads the stored
    // ids after each.
    void deletionAsksFirst()
    {
        addSheet("s", "À supprimer", 4);
        addPupil("r", "s", "2025-2026", "1 er Trimestre", 4);
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        page->grille()->carte("s")->bouton(QStringLiteral("Supprimer l’école"))->click();
        QDialog* dialog = shownDialog("confirmDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<PlainLabel*>("message")->text(),
                 QStringLiteral("« À supprimer » et ses statistiques ne seront plus affichés. Voulez-vous continuer ?"));
        dialog->findChild<QPushButton*>("cancelButton")->click();
        runFor(50);
        // The positive id shows that cancelling changed nothing.
        QCOMPARE(value("SELECT id FROM info_ecole WHERE uuid = 's'").toLongLong(), 1);
        page->grille()->carte("s")->bouton(QStringLiteral("Supprimer l’école"))->click();
        dialog = shownDialog("confirmDialog");
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>("confirmButton")->click();
        QVERIFY(waitUntil([&] { return !page->enChargement() && page->resumesCharges().isEmpty(); }));
        // Deleting keeps the rows and negates their ids, 1 becoming -1, for the sheet and its
        // pupil row alike. The list no longer shows them.
        QCOMPARE(value("SELECT id FROM info_ecole WHERE uuid = 's'").toLongLong(), -1);
        QCOMPARE(value("SELECT id FROM statistiques_ecole WHERE uuid = 'r'").toLongLong(), -1);
        // Success is silent: the school leaving the list is the only sign.
        QVERIFY(messages.isEmpty());
    }

    // Looks for a choice sheet that is visible, as one that was dismissed may still be among the
    // window's children for a while. Returns nullptr when none is open.
    FeuilleChoix* feuilleOuverte() const
    {
        for (FeuilleChoix* feuille : root->findChildren<FeuilleChoix*>())
            if (feuille->isVisible())
                return feuille;
        return nullptr;
    }

    // The choice sheet stands inside the main window, over its lower part, and every row
    // keeps the height of its texts, whatever the window's size.
    void entryChoiceListsEveryPeriod_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x720") << 700 << 720;
    }

    // Follows the choice sheet through its layout, its dismissal and an answer, then the case
    // where no choice is needed. The first layout checks depend on the window size, hence the two
    // data rows.
    void entryChoiceListsEveryPeriod()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        addSheet("s", "Avec lignes", 4);
        addPupil("r1", "s", "2025-2026", "2 ème trimestre", 4, 0);
        addPupil("r2", "s", "2024-2025", "1 er Trimestre", 4);
        StatistiquesEcolePage* page = showPage(width, height);
        QVERIFY(page);
        // The year filter hides r2 on the card, yet the choice below must still offer 2024-2025:
        // it lists the periods of the sheet, not those left by the filter.
        choisir(page, "Année scolaire", "2025-2026");
        page->grille()->carte("s")->bouton(QStringLiteral("Saisir les statistiques"))->click();
        FeuilleChoix* sheet = nullptr;
        // The assignment inside the condition keeps the sheet found for the checks that follow.
        QVERIFY(waitUntil([&] { return (sheet = feuilleOuverte()) != nullptr; }));
        QVERIFY(!sheet->isWindow());
        QCOMPARE(sheet->window(), root.get());
        runFor(50);
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(QStringLiteral("%1/feuille_choix_%2.png").arg(folder, QTest::currentDataTag()));
        // The panel's rectangle is brought into the window's coordinates, so that it can be
        // compared with the window's own: it must lie inside and touch the bottom edge.
        const QRect panneau(sheet->panel()->mapTo(root.get(), QPoint(0, 0)), sheet->panel()->size());
        QVERIFY(root->rect().contains(panneau));
        QCOMPARE(panneau.bottom(), root->rect().bottom());
        QStringList entries;
        for (QPushButton* entry : sheet->entrees()) {
            entries << entry->accessibleName();
            QVERIFY2(entry->height() >= 56, qPrintable(QString::number(entry->height())));
            // The visible region is what remains after clipping by the parents, so a row partly
            // pushed out of the panel fails here even if its own height is right.
            QVERIFY(entry->visibleRegion().boundingRect().height() == entry->height());
            // Compares the size each text asks for, not the one it was given, since a squeezed
            // label would still lie within its row.
            for (QWidget* texte : entry->findChildren<PlainLabel*>())
                QVERIFY(entry->rect().contains(QRect(texte->mapTo(entry, QPoint(0, 0)), texte->sizeHint())));
        }
        QCOMPARE(entries, QStringList({"Nouvelle saisie", "2025-2026 · 2 ème trimestre", "2024-2025 · 1 er Trimestre"}));
        // Dismissed with Escape: nothing opens.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        runFor(50);
        QVERIFY(!feuilleOuverte());
        QCOMPARE(root->navigator()->top(), page);

        // A click on a row answers it: the entry page opens on that row.
        page->grille()->carte("s")->bouton(QStringLiteral("Saisir les statistiques"))->click();
        QVERIFY(waitUntil([&] { return (sheet = feuilleOuverte()) != nullptr; }));
        runFor(20);
        // Entry 0 is the new entry, so index 2 is 2024-2025, the row that the year filter hides on
        // the card.
        QTest::mouseClick(sheet->entrees().at(2), Qt::LeftButton);
        SaisieStatistiquesEcolePage* saisie = nullptr;
        QVERIFY(waitUntil([&] { return (saisie = qobject_cast<SaisieStatistiquesEcolePage*>(root->navigator()->top())) != nullptr; }));
        QVERIFY(root->navigator()->pop());
        runFor(50);

        // A sheet without staff rows opens the staff entry at once.
        page->grille()->carte("s")->bouton(QStringLiteral("Saisir les statistiques du personnel"))->click();
        QVERIFY(waitUntil([&] { return root->navigator()->top() != page; }));
        QVERIFY(!feuilleOuverte());
        QVERIFY(root->navigator()->pop());
        runFor(50);
        QCOMPARE(root->navigator()->top(), page);
    }

    // Choosing or resetting a filter moves none of the panel's buttons: the reset button's
    // place is kept while it is hidden.
    void filterChoiceMovesNoButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("side panel") << 1280;
        QTest::newRow("top panel") << 700;
    }

    // Measures the buttons before a choice, with the reset button shown, and after the reset. The
    // three lists of places must be equal.
    void filterChoiceMovesNoButton()
    {
        QFETCH(int, width);
        StatistiquesEcolePage* page = showPage(width, 720);
        QVERIFY(page);
        StatistiquesFiltres* filtres = page->filtres();
        // Places are taken relative to the window, so a shift of the whole panel is noticed as
        // well. The casts give the list a single type, which the loop needs to deduce it.
        const auto places = [&] {
            QList<QPoint> out;
            for (QWidget* button : {static_cast<QWidget*>(filtres->nouvelleEcoleBouton()),
                                    static_cast<QWidget*>(filtres->envoyerBouton()),
                                    static_cast<QWidget*>(filtres->telechargerBouton()),
                                    static_cast<QWidget*>(filtres->rapportBouton()),
                                    static_cast<QWidget*>(liste(page, "Province")->combo())})
                out << button->mapTo(root.get(), QPoint(0, 0));
            return out;
        };
        runFor(50);
        const QList<QPoint> avant = places();
        choisir(page, "Province", "Kinshasa");
        runFor(50);
        // Makes sure the comparison that follows is made with the reset button really shown;
        // otherwise it would prove nothing.
        QVERIFY(filtres->reinitialiserBouton()->isVisible());
        QCOMPARE(places(), avant);
        filtres->reinitialiserBouton()->click();
        runFor(50);
        QVERIFY(!filtres->reinitialiserBouton()->isVisible());
        QCOMPARE(places(), avant);
    }

    // Creates a sheet through the form and checks that saving reloads the list, then opens an
    // entry page and leaves it unsaved, which must not.
    void savedSheetFormReloadsTheList()
    {
        StatistiquesEcolePage* page = showPage();
        QVERIFY(page);
        page->filtres()->nouvelleEcoleBouton()->click();
        StatistiqueEcoleFormPage* form = nullptr;
        QVERIFY(waitUntil([&] { return (form = qobject_cast<StatistiqueEcoleFormPage*>(root->navigator()->top())) != nullptr; }));
        // The zones go from the widest to the narrowest, since each narrower choice belongs to the
        // one before it.
        const std::pair<const char*, const char*> choices[] = {{"Province", "Kinshasa"}, {"Province éducationnelle", "Funa"},
                                                               {"Sous-province éducationnelle", "Bumbu"},
                                                               {"Régime de gestion", "Autres (AEC)"}};
        for (const auto& [label, text] : choices) {
            QComboBox* combo = form->liste(QString::fromUtf8(label))->liste();
            const int index = combo->findText(QString::fromUtf8(text));
            combo->setCurrentIndex(index);
            // Emitted by hand for the same reason as in choisir: changing the index from code does
            // not count as a user's choice.
            Q_EMIT combo->activated(index);
        }
        form->champ("nom_etablissement")->setText("Nouvelle fiche");
        form->_changerSelection("Enseignement primaire", true);
        form->enregistrerBarre()->click();
        QVERIFY(waitUntil([&] { return root->navigator()->top() == page; }));
        QVERIFY(waitUntil([&] { return !page->enChargement() && page->resumesCharges().size() == 1; }));
        QCOMPARE(page->grille()->cartes().first()->etat()->text(), QStringLiteral("En attente d’envoi"));

        // Leaving an entry page without saving does not reload.
        page->grille()->cartes().first()->bouton(QStringLiteral("Saisir les statistiques"))->click();
        QVERIFY(waitUntil([&] { return qobject_cast<SaisieStatistiquesEcolePage*>(root->navigator()->top()) != nullptr; }));
        root->navigator()->pop();
        runFor(50);
        // A reload would show in the loading flag shortly after the return to the page.
        QVERIFY(!page->enChargement());
    }

    // A school name that fits the card's title place is shown whole; a longer one is cut
    // on its second line.
    void cardNameIsCutOnlyWhenTooLong_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
    }

    void cardNameIsCutOnlyWhenTooLong()
    {
        QFETCH(int, width);
        addSheet("a", "Complexe scolaire Les Bambins", 5);
        // Twelve times nine characters less the last blank, 107 in all: too long for two lines at
        // either width.
        addSheet("b", QStringLiteral("Institut ").repeated(12).trimmed(), 5);
        // Short enough to sit beside the buttons by their size hints, not by their real width.
        addSheet("c", "Avec lignes", 5);
        StatistiquesEcolePage* page = showPage(width, 720);
        QVERIFY(page);
        runFor(100);
        for (const char* uuid : {"a", "c"}) {
            auto* court = page->grille()->carte(uuid)->findChild<PlainLabel*>("nomEtablissement");
            // The room for the name is the width inside its parent less 32 pixels.
            const int place = court->parentWidget()->contentsRect().width() - 32;
            // A condition for the test itself: the whole name, kept in the accessible name, must
            // fit on one line, or cutting it would be right.
            QVERIFY(court->fontMetrics().horizontalAdvance(court->accessibleName()) < place);
            QCOMPARE(court->text(), court->accessibleName());
            // The text being whole is not enough; the label must also be wide enough to paint it
            // without clipping.
            QVERIFY2(court->width() >= court->fontMetrics().horizontalAdvance(court->text()),
                     qPrintable(QStringLiteral("%1: %2").arg(court->text()).arg(court->width())));
        }
        auto* long_ = page->grille()->carte("b")->findChild<PlainLabel*>("nomEtablissement");
        // The name is cut by changing the label's text: it ends in the ellipsis character, and its
        // single line break makes exactly two lines.
        QVERIFY(long_->text().endsWith(QChar(0x2026)));
        QCOMPARE(long_->text().count(QLatin1Char('\n')), 1);
    }

    // The current item of a filter's pop-up list reads against its background, chosen or not.
    void filterPopupShowsItsCurrentItem_data()
    {
        QTest::addColumn<QString>("choix");
        QTest::newRow("Toutes") << QString();
        QTest::newRow("a province") << QStringLiteral("Kinshasa");
    }

    // Judges legibility from the painted pixels: within the current item, the lightest and the
    // darkest must be far enough apart for the text to stand out.
    void filterPopupShowsItsCurrentItem()
    {
        QFETCH(QString, choix);
        StatistiquesEcolePage* page = showPage(1280, 720);
        QVERIFY(page);
        // The empty data row leaves the list on "Toutes", so the item examined is the first one.
        if (!choix.isEmpty())
            choisir(page, "Province", choix);
        QComboBox* combo = liste(page, "Province")->combo();
        combo->showPopup();
        runFor(100);
        QAbstractItemView* view = combo->view();
        QVERIFY(view->isVisible());
        const QRect item = view->visualRect(view->model()->index(combo->currentIndex(), 0));
        const QImage image = view->viewport()->grab(item).toImage();
        if (const QString folder = qEnvironmentVariable("DORVEL_SCREENSHOTS"); !folder.isEmpty())
            view->window()->grab().save(QStringLiteral("%1/filtre_liste_%2.png").arg(folder, QTest::currentDataTag()));
        // Both start at the opposite end of the 0 to 255 scale, so that the first pixel replaces
        // them.
        int plusClair = 0;
        int plusSombre = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int lightness = image.pixelColor(x, y).lightness();
                plusClair = qMax(plusClair, lightness);
                plusSombre = qMin(plusSombre, lightness);
            }
        // Closed before the check, because a failing check returns at once and would leave the
        // pop-up open.
        combo->hidePopup();
        // For example, text at 30 on a background at 240 differs by 210 and passes; text at 255 on
        // 200 differs by 55 and fails.
        QVERIFY2(plusClair - plusSombre > 120, qPrintable(QStringLiteral("%1..%2").arg(plusSombre).arg(plusClair)));
    }

    // The side filter card keeps the same margin on both sides, whether its scroll bar shows or not.
    void sideFiltersKeepEvenMargins_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("tall") << 900 << false;
        QTest::newRow("short") << 600 << true;
    }

    void sideFiltersKeepEvenMargins()
    {
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        StatistiquesEcolePage* page = showPage(1000, height);
        QVERIFY(page);
        runFor(100);
        StatistiquesFiltres* filtres = page->filtres();
        auto* bar = filtres->findChild<QScrollArea*>("filtresDefilement")->verticalScrollBar();
        // Confirms that the height gives the case intended, with or without a scroll bar, before
        // the margins are compared.
        QCOMPARE(bar->isVisible(), scrolls);
        auto* champ = filtres->findChild<QWidget*>("champRecherche");
        const QRect place(champ->mapTo(filtres, QPoint(0, 0)), champ->size());
        // QRect::right() is the last column inside the rectangle, hence the 1. With a panel 300
        // wide and a field 268 wide starting at 16, right() is 283 and the right margin 300 - 1 -
        // 283 = 16, equal to the left one.
        QCOMPARE(filtres->width() - 1 - place.right(), place.left());
    }

    // With no filter active, the reset button's kept place under the header is the button's own
    // height, not a wider band.
    void resetPlaceIsTheButtonsHeight()
    {
        StatistiquesEcolePage* page = showPage(1280, 720);
        QVERIFY(page);
        runFor(50);
        StatistiquesFiltres* filtres = page->filtres();
        QPushButton* reset = filtres->reinitialiserBouton();
        QVERIFY(!reset->isVisible());
        auto* champ = filtres->findChild<QWidget*>("champRecherche");
        auto* titre = filtres->findChild<QWidget*>("compte");
        // The lower edge of the header, taken as the parent of the count label; the gap runs from
        // there to the top of the search field.
        const int bas = titre->parentWidget()->mapTo(filtres, QPoint(0, titre->parentWidget()->height())).y();
        const int haut = champ->mapTo(filtres, QPoint(0, 0)).y();
        // The gap may exceed the button's own height by 12 pixels at most. As the next line limits
        // that height to 32, the gap stays within 44.
        QVERIFY2(haut - bas <= reset->sizeHint().height() + 12, qPrintable(QString::number(haut - bas)));
        QVERIFY(reset->sizeHint().height() <= 32);
    }

    // At 700 × 720 the wheel over the cards first slides the top panel away, so that the cards
    // get most of the height, and brings it back once the cards are back at their top.
    void narrowPanelSlidesAwayWithTheCards()
    {
        // Eight sheets give more cards than the window can show, without which the wheel would
        // have nothing to scroll.
        for (int i = 0; i < 8; ++i)
            addSheet(QStringLiteral("f%1").arg(i), QStringLiteral("École %1").arg(i));
        StatistiquesEcolePage* page = showPage(700, 720);
        QVERIFY(page);
        runFor(50);
        auto* grille = page->findChild<QScrollArea*>("grilleDefilement");
        QVERIFY(grille && grille->isVisible());
        // The scroll range is known only once the cards are laid out, and the wheel steps below
        // need it.
        QVERIFY(waitUntil([&] { return grille->verticalScrollBar()->maximum() > 0; }));
        const int avant = grille->height();
        // The starting point: the panel takes so much of the 720 pixels that the cards have less
        // than 400.
        QVERIFY(avant < 400);
        // Down until the panel is out of sight.
        for (int i = 0, last = -1; i < 20 && grille->height() != last; ++i) {
            last = grille->height();
            // 120 units are one notch in Qt, and a negative value turns the wheel down. The loop
            // ends when a notch no longer makes the card area taller; the limit of 20 keeps a
            // fault from looping forever.
            wheelNotch(grille->viewport(), -120);
        }
        QVERIFY2(grille->height() >= 500, qPrintable(QString::number(grille->height())));
        QVERIFY(grille->mapTo(root.get(), QPoint()).y() < 150);
        // The last notch, with the panel gone, scrolled the cards.
        QVERIFY(grille->verticalScrollBar()->value() > 0);
        const int haute = grille->height();
        // Up: the cards come back to their top first, then the panel.
        for (int i = 0; i < 60 && grille->verticalScrollBar()->value() > 0; ++i)
            wheelNotch(grille->viewport(), 120);
        // The height has not changed while the cards scrolled back, so the panel did not return
        // too early.
        QCOMPARE(grille->height(), haute);
        // With the cards at their top, further notches bring the panel back until the card area
        // has its first height again.
        for (int i = 0; i < 20 && grille->height() > avant; ++i)
            wheelNotch(grille->viewport(), 120);
        QCOMPARE(grille->verticalScrollBar()->value(), 0);
        QCOMPARE(grille->height(), avant);
    }

    // With DORVEL_SCREENSHOTS set to a folder, the list is saved there, narrow and wide.
    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("narrow") << 700 << 900;
        QTest::newRow("middle") << 1000 << 900;
        QTest::newRow("wide") << 1400 << 900;
        QTest::newRow("short") << 1000 << 600;
    }

    void screenshots()
    {
        // Leaves the test as skipped when no folder is set, so an ordinary run writes no images.
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        QFETCH(int, width);
        QFETCH(int, height);
        addSheet("a", "Complexe scolaire Les Bambins de Kinshasa", 5, "Kinshasa", "Funa", "Catholique (ECCATH)");
        // Fills in the fields that addSheet leaves empty, so that the first card is pictured with
        // all its lines and the second with its gaps.
        exec("UPDATE info_ecole SET sous_province_educ = 'Bumbu', id_dinacope = '10234', arrete = 'MINEPST/2019/44', "
             "adresse_etablissement = 'Avenue Kasa-Vubu 12', nom_chef_etab = 'Mme Nsimba', latitude = -4.3217, "
             "longitude = 15.3125, altitude = 280.0 WHERE uuid = 'a'");
        addPupil("r1", "a", "2025-2026", "1 er Trimestre", 0, 1, "Enseignement primaire", "2|2|1|1|1|1");
        addPupil("r2", "a", "2025-2026", "2 ème trimestre", 0, 0);
        addStaff("p1", "a", "2025-2026", "1 er Trimestre");
        addSheet("b", "Institut Mwanga", 7, "Haut-Katanga", "Haut-Katanga 1", "Protestant (ECP)");
        StatistiquesEcolePage* page = showPage(width, height);
        QVERIFY(page);
        runFor(300);
        // The size is part of the file name, so the four data rows do not overwrite each other's
        // images.
        root->grab().save(QStringLiteral("%1/statistiques_%2x%3.png").arg(folder).arg(width).arg(height));
        // Matches no sheet, which brings up the empty state for the second picture.
        page->filtres()->recherche()->setText("zzz");
        runFor(100);
        root->grab().save(QStringLiteral("%1/statistiques_vide_%2x%3.png").arg(folder).arg(width).arg(height));
    }
};

// Provides main() with a QApplication, which widgets need. The class is declared in this source
// file and uses Q_OBJECT, so the generated moc code has to be included after it.
QTEST_MAIN(TestStatistiquesEcolePage)
#include "test_statistiques_ecole_page.moc"
