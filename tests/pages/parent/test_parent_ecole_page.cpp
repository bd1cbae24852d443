/*
 * Runs the parent's page for one school in a real window over a real store and checks what it
 * shows for the rows stored beforehand: children, photos, classes, school years, the empty list
 * and a failed read. A test first writes its rows, then calls showPage, which opens the page and
 * waits for its first load; rows written later are brought in by a reload or by the stored-rows
 * signal. The environment, the window and the message list are shared members, renewed around each
 * test by init and cleanup. The window has to go before the environment, because its pages read
 * the store.
 */
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "pages/parent/enfant_card.h"
#include "pages/parent/enfant_detail_page.h"
#include "pages/parent/parent_ecole_page.h"
#include "pages/parent/parent_fixture.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "services/stored_rows_notice.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/test_environment.h"
#include "widgets/eleve_avatar.h"
#include "widgets/responsive_scaffold.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QTest>

using namespace ParentFixture;

namespace {

// Ties the school value handed to the page to the rows in the store. Children, years and
// enrolments written under another id, such as "e-2", must not show up on the page.
const QString kEcole = QStringLiteral("e-1");

// Makes real PNG data in memory, so the photo tests need no image file beside them. The bytes
// decode as a picture, unlike the plain text stored for the second child in
// photoOnlyWhenStoredAsBytes.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    // The buffer writes into the array through this pointer, so the array is declared first and is
    // still alive when the buffer is destroyed.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The page receives the school as a ready value and does not look it up for the title. The id must
// be the one init stores, or the page would ask for children of a school without rows.
EcoleAvecRole ecole()
{
    EcoleAvecRole ecole;
    ecole.uuid = kEcole;
    ecole.nom = QStringLiteral("Complexe scolaire Les Anges");
    ecole.role = RoleUtilisateur::parent;
    ecole.approuve = true;
    return ecole;
}

QString textOf(const QWidget* widget, const char* name)
{
    auto* label = widget->findChild<PlainLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestParentEcolePage : public QObject {
    Q_OBJECT

private:
    // Declared before the window so that, even without cleanup, members destroyed in reverse order
    // take the window down first.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MyApp> root;
    QList<SnackBarMessage> messages;

    // Gives null when the load has not ended within the wait, which is why callers verify the
    // pointer before using it. Rows the first load should see must be stored before this call. The
    // height stays at 800; the width decides the layout.
    ParentEcolePage* showPage(int width = 1280)
    {
        auto* home = new QWidget;
        showRoot(root, home, {width, 800}, messages);
        auto* page = new ParentEcolePage(ecole());
        // The push is started and its result left aside; what the test waits for is the page's own
        // loading flag just below.
        auto pushed = root->navigator()->push(page);
        Q_UNUSED(pushed);
        if (!waitUntil([&] { return !page->isLoading(); }))
            return nullptr;
        // A few turns of the event loop after the flag drops let posted layout and paint events
        // run before a test reads cards or sizes.
        runFor(20);
        return page;
    }

    // Keeps the order of the cards, so comparing the list checks the sorting as well as who is
    // shown.
    static QStringList names(const ParentEcolePage* page)
    {
        QStringList out;
        for (const EnfantCard* card : page->cards())
            out << textOf(card, "enfantNom");
        return out;
    }

    // Needs the window, so it is called after showPage.
    void save(const QString& name)
    {
        // With DORVEL_SCREENSHOTS set to a folder, the window is saved there.
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(QStringLiteral("%1/%2.png").arg(folder, name));
    }

private Q_SLOTS:
    // Runs once, before the first window of the program is built.
    void initTestCase()
    {
        MyApp::configureToolkit();
    }

    // The store is a single shared object, so it is initialised again for each test, after its new
    // environment exists and before the first row is written. The signed-in person and the school
    // are the minimum the page needs; children and years are left to the tests.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        await(AppDatabase::instance().initialize());
        messages.clear();
        addMe();
        addEcole(kEcole, QStringLiteral("Complexe scolaire Les Anges"));
    }

    // The reverse of init: the page and its pending work disappear while the store they use is
    // still there.
    void cleanup()
    {
        root.reset();
        env.reset();
    }

    void childRecordsFromStoredRows_data()
    {
        QTest::addColumn<QVariant>("nom");
        QTest::addColumn<QVariant>("postnom");
        QTest::addColumn<QVariant>("prenom");
        QTest::addColumn<QVariant>("sexe");
        QTest::addColumn<QString>("nomComplet");
        QTest::addColumn<QString>("initiales");
        QTest::addColumn<QString>("sexeLu");
        QTest::addColumn<QString>("libelleSexe");
        QTest::newRow("plain") << QVariant("Kabila") << QVariant("Mwamba") << QVariant("Joseph") << QVariant("M")
                               << "Kabila Mwamba Joseph" << "KM" << "M" << "Garçon";
        QTest::newRow("blank names") << QVariant("   ") << QVariant() << QVariant(" Anne ") << QVariant("F")
                                     << "? ? Anne" << "??" << "F" << "Fille";
        // The name keeps the blank that stood before the missing first name, hence the space at
        // the end of the expected text. The lower-case sex is read as F.
        QTest::newRow("trimmed, no first name") << QVariant(" Lukusa ") << QVariant("Ilunga ") << QVariant()
                                                << QVariant("f") << "Lukusa Ilunga " << "LI" << "F" << "Fille";
        QTest::newRow("f after a blank") << QVariant("Mbuyi") << QVariant("Tshala") << QVariant("Rose") << QVariant(" f")
                                         << "Mbuyi Tshala Rose" << "MT" << "F" << "Fille";
        QTest::newRow("girl as a word") << QVariant("Mbuyi") << QVariant("Tshala") << QVariant("Rose") << QVariant("Féminin")
                                        << "Mbuyi Tshala Rose" << "MT" << "F" << "Fille";
        QTest::newRow("boy as a word") << QVariant("Ngoy") << QVariant("Kasongo") << QVariant("Paul") << QVariant("Garçon")
                                       << "Ngoy Kasongo Paul" << "NK" << "M" << "Garçon";
        QTest::newRow("no sex") << QVariant("Ngoy") << QVariant("Kasongo") << QVariant("Paul") << QVariant()
                                << "Ngoy Kasongo Paul" << "NK" << "M" << "Garçon";
        QTest::newRow("blank sex") << QVariant("Ngoy") << QVariant("Kasongo") << QVariant("Paul") << QVariant("  ")
                                   << "Ngoy Kasongo Paul" << "NK" << "M" << "Garçon";
        QTest::newRow("other sex") << QVariant("Ngoy") << QVariant("Kasongo") << QVariant("Paul") << QVariant("X")
                                   << "Ngoy Kasongo Paul" << "NK" << "M" << "Garçon";
    }

    // Follows one stored row through two stages: the item the page builds from it, then the card
    // drawn from that item. Comparing both tells a reading mistake from a drawing one.
    void childRecordsFromStoredRows()
    {
        QFETCH(QVariant, nom);
        QFETCH(QVariant, postnom);
        QFETCH(QVariant, prenom);
        QFETCH(QVariant, sexe);
        QFETCH(QString, nomComplet);
        QFETCH(QString, initiales);
        QFETCH(QString, sexeLu);
        QFETCH(QString, libelleSexe);
        // No photo and no enrolment are stored with the child, which is why the class falls back
        // to its replacement text and the avatar has no picture.
        addEnfant(kEcole, "el-1", nom, postnom, prenom, sexe);
        ParentEcolePage* page = showPage();
        QVERIFY(page);
        QCOMPARE(page->enfants().size(), 1);
        const EleveItem& eleve = page->enfants().first();
        QCOMPARE(eleve.nomComplet(), nomComplet);
        QCOMPARE(eleve.sexe, sexeLu);
        QCOMPARE(eleve.dateNaissance, QString());
        QCOMPARE(eleve.classeNom, QStringLiteral("Classe non renseignée"));
        QCOMPARE(eleve.uuid, std::optional<QString>("el-1"));
        QVERIFY(!eleve.photoUrl);
        QVERIFY(!eleve.anneeUuid);
        EnfantCard* card = page->cards().value(0);
        QVERIFY(card);
        QCOMPARE(textOf(card, "enfantNom"), nomComplet);
        QCOMPARE(textOf(card, "enfantClasse"), QStringLiteral("Classe non renseignée"));
        QCOMPARE(textOf(card, "enfantSexe"), libelleSexe);
        // The initials come from the first two names, not from the first name: Kabila Mwamba
        // Joseph gives "KM".
        QCOMPARE(card->avatar()->initiales(), initiales);
        QCOMPARE(card->avatar()->rayon(), 36.0);
        QVERIFY(!card->avatar()->usesPicture());
    }

    // The photo column can hold any type. Bytes become a photo, while text in the same column is
    // dropped when the row is read, so the avatar does not even attempt a picture. "Aa" sorts
    // before "Dd", which fixes the indexes used below.
    void photoOnlyWhenStoredAsBytes()
    {
        addEnfant(kEcole, "el-1", "Aa", "Bb", "Cc", "M", pngBytes());
        addEnfant(kEcole, "el-2", "Dd", "Ee", "Ff", "M", QStringLiteral("pas une image"));
        ParentEcolePage* page = showPage();
        QVERIFY(page);
        QCOMPARE(page->enfants().size(), 2);
        QVERIFY(page->enfants()[0].photo);
        QVERIFY(!page->enfants()[1].photo);
        QVERIFY(page->cards()[0]->avatar()->showsPicture());
        QVERIFY(!page->cards()[1]->avatar()->usesPicture());
    }

    void noChildShowsZeroAndTheEmptyText()
    {
        // A child followed in another school does not count here.
        addEcole("e-2", "Autre école");
        addEnfant("e-2", "el-9", "Autre", "Enfant", "X");
        ParentEcolePage* page = showPage();
        QVERIFY(page);
        QCOMPARE(textOf(page, "ecoleNom"), QStringLiteral("Complexe scolaire Les Anges"));
        QCOMPARE(textOf(page, "mesEnfantsTitre"), QStringLiteral("Mes enfants"));
        QCOMPARE(textOf(page, "nombreEnfants"), QStringLiteral("0"));
        QCOMPARE(textOf(page, "aucunEnfant"), QStringLiteral("Aucun élève associé à ce compte pour cette école."));
        // No year was stored for this school either, so no year selector is built.
        QVERIFY(!page->anneeBox());
        QVERIFY(page->cards().isEmpty());
        save("parent_ecole_vide");
    }

    void schoolWithoutYearAsksWithoutYear()
    {
        addEnfant(kEcole, "el-1", "Kabila", "Mwamba", "Joseph");
        // The enrolment names a year that has no row of its own, so the page still has no year to
        // offer.
        enrol(kEcole, "el-1", "an-ailleurs", "cl-1", "3ème A");
        ParentEcolePage* page = showPage();
        QVERIFY(page);
        QVERIFY(page->annees().isEmpty());
        QVERIFY(!page->anneeUuid());
        QVERIFY(!page->anneeBox());
        // Any enrolment in the school gives the class.
        QCOMPARE(page->enfants().first().classeNom, QStringLiteral("3ème A"));
        QCOMPARE(page->_labelAnneeSelectionnee(), QString());

        QTest::mouseClick(page->cards().first(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return qobject_cast<EnfantDetailPage*>(root->navigator()->top()); }));
        auto* detail = qobject_cast<EnfantDetailPage*>(root->navigator()->top());
        // Without a selected year the child's page is asked for none, and not for the year of the
        // enrolment found.
        QVERIFY(!detail->anneeUuidDemandee());
        QCOMPARE(detail->ecoleUuid(), kEcole);
        QCOMPARE(detail->eleve().nomComplet(), QStringLiteral("Kabila Mwamba Joseph"));
    }

    // Five years are stored and three are offered. The one with an empty id is left out, and
    // "2030-2031" belongs to another school, otherwise it would come first. The null label is read
    // as an empty text and so sorts last.
    void yearChoiceNewestThenKeptThenFallsBack()
    {
        addAnnee("an-2023", "2023-2024", kEcole);
        addAnnee("an-2024", "2024-2025", kEcole);
        addAnnee("", "vide", kEcole);
        addAnnee("an-sans-label", QVariant(), kEcole);
        addAnnee("an-autre", "2030-2031", "e-2");
        addEnfant(kEcole, "el-1", "Kabila", "Mwamba", "Joseph", "F");
        addEnfant(kEcole, "el-2", "Banza", "Ilunga", "Marie");
        enrol(kEcole, "el-1", "an-2023", "cl-5", "5ème B");
        enrol(kEcole, "el-1", "an-2024", "cl-6", "6ème B");
        ParentEcolePage* page = showPage();
        QVERIFY(page);
        // Newest first by label; the year without uuid is not offered, the one without label is.
        QStringList offered;
        for (const auto& option : page->annees())
            offered << option.uuid + "=" + option.annee;
        QCOMPARE(offered, QStringList({"an-2024=2024-2025", "an-2023=2023-2024", "an-sans-label="}));
        QCOMPARE(page->anneeUuid(), std::optional<QString>("an-2024"));
        // Sorted by name, although Kabila was stored first. From here on index 1 is Kabila, the
        // child enrolled in both years; Banza has no enrolment.
        QCOMPARE(names(page), QStringList({"Banza Ilunga Marie", "Kabila Mwamba Joseph"}));
        QCOMPARE(page->enfants()[0].classeNom, QStringLiteral("Classe non renseignée"));
        QCOMPARE(page->enfants()[1].classeNom, QStringLiteral("6ème B"));
        QCOMPARE(textOf(page, "nombreEnfants"), QStringLiteral("2"));
        QComboBox* box = page->anneeBox();
        QVERIFY(box);
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentText(), QStringLiteral("2024-2025"));
        QCOMPARE(textOf(page, "anneeScolaireLabel"), QStringLiteral("Année scolaire"));
        save("parent_ecole_large");

        // Choosing the shown year loads nothing (the body stays); another one reloads with it.
        QWidget* body = page->body();
        Q_EMIT box->activated(0);
        // Time for an unwanted reload to replace the body before its address is compared.
        runFor(50);
        QCOMPARE(page->body(), body);
        Q_EMIT box->activated(1);
        // Both conditions are needed: the loading flag alone could be read before the reload
        // starts, and the year alone before its rows are in.
        QVERIFY(waitUntil([&] { return !page->isLoading() && page->anneeUuid() != std::optional<QString>("an-2024"); }));
        QCOMPARE(page->anneeUuid(), std::optional<QString>("an-2023"));
        QCOMPARE(page->_labelAnneeSelectionnee(), QStringLiteral("2023-2024"));
        QCOMPARE(page->enfants()[1].classeNom, QStringLiteral("5ème B"));
        // The selector is asked for again because a reload builds a new body, so the earlier
        // pointer may no longer be valid.
        QCOMPARE(page->anneeBox()->currentText(), QStringLiteral("2023-2024"));

        // A reload keeps the year while it exists, and falls back to the newest when it went.
        await(page->_chargerDonnees());
        QCOMPARE(page->anneeUuid(), std::optional<QString>("an-2023"));
        // Removes the selected year behind the page's back. The next load no longer finds it and
        // takes the newest one left.
        StoreSql::execute("DELETE FROM dorvel_annee_scolaire WHERE uuid = 'an-2023'");
        await(page->_chargerDonnees());
        QCOMPARE(page->anneeUuid(), std::optional<QString>("an-2024"));

        // The child's page receives the selected year and its label.
        EnfantCard* card = page->cards().value(1);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return qobject_cast<EnfantDetailPage*>(root->navigator()->top()); }));
        auto* detail = qobject_cast<EnfantDetailPage*>(root->navigator()->top());
        QCOMPARE(detail->anneeUuidDemandee(), std::optional<QString>("an-2024"));
        QVERIFY(waitUntil([&] { return !detail->isLoading(); }));
        QCOMPARE(detail->anneeLabel(), QStringLiteral("2024-2025"));
        QCOMPARE(detail->eleve().sexe, QStringLiteral("F"));
    }

    // What a cycle stored shows on the year chosen, the list staying in place meanwhile.
    void cycleShowsANewChildOnTheChosenYear()
    {
        // The older of two years is chosen below, so that a reload which went back to the default
        // year would be noticed.
        addAnnee("an-2023", "2023-2024", kEcole);
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, "el-1", "Kabila", "Mwamba", "Joseph");
        enrol(kEcole, "el-1", "an-2023", "cl-5", "5ème B");
        ParentEcolePage* page = showPage();
        QVERIFY(page);
        Q_EMIT page->anneeBox()->activated(1);
        QVERIFY(waitUntil([&] { return !page->isLoading() && page->anneeUuid() == std::optional<QString>("an-2023"); }));

        addEnfant(kEcole, "el-2", "Banza", "Ilunga", "Marie", "F");
        enrol(kEcole, "el-2", "an-2023", "cl-5", "5ème B");
        Q_EMIT StoredRowsNotice::instance().rowsStored();
        // Checked right after the signal: this reload does not raise the loading flag, so the list
        // is not replaced by a waiting state.
        QVERIFY(!page->isLoading());
        QVERIFY(waitUntil([&] { return names(page) == QStringList({"Banza Ilunga Marie", "Kabila Mwamba Joseph"}); }));
        QCOMPARE(page->anneeUuid(), std::optional<QString>("an-2023"));
        QCOMPARE(page->anneeBox()->currentText(), QStringLiteral("2023-2024"));
        QCOMPARE(page->enfants().first().classeNom, QStringLiteral("5ème B"));
        QCOMPARE(page->cards().size(), 2);
    }

    // Without this table the children cannot be read. showPage still returns the page, which shows
    // that a failed load also ends the loading state, and the text carries the store's own reason,
    // recognised by the table's name.
    void storeErrorShowsItsText()
    {
        StoreSql::execute("DROP TABLE dorvel_affectation");
        ParentEcolePage* page = showPage();
        QVERIFY(page);
        QVERIFY(page->erreur());
        const QString text = textOf(page, "erreurTexte");
        QVERIFY2(text.startsWith(QStringLiteral("Impossible de charger les élèves: ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("dorvel_affectation")));
        QVERIFY(page->cards().isEmpty());
        save("parent_ecole_erreur");
    }

    // An assignment counts when its role is that of a parent or tutor, in capitals too, and it has
    // not been revoked. Of the three children stored, the revoked one and the one linked as a
    // teacher must stay out.
    void tutorAndRevokedAssignments()
    {
        addEnfant(kEcole, "el-1", "Tuteur", "Enfant", "Un", "M", QVariant(), QStringLiteral("TUTEUR"));
        addEnfant(kEcole, "el-2", "Revoque", "Enfant", "Deux");
        StoreSql::execute("UPDATE dorvel_affectation SET date_revocation = '2024-02-02' WHERE code = 'el-2'");
        addEnfant(kEcole, "el-3", "Enseigne", "Enfant", "Trois", "M", QVariant(), QStringLiteral("Enseignant"));
        ParentEcolePage* page = showPage();
        QVERIFY(page);
        QCOMPARE(names(page), QStringList({"Tuteur Enfant Un"}));
    }

    void narrowAndWideLayouts_data()
    {
        Screenshots::addWidths({{"narrow", 420}, {"wide", 1400}});
    }

    // One child has a photo and an enrolment, the other a long name and neither, so both kinds of
    // card are laid out. The body stops growing at 1100, which matters at 1400; at 420 the check
    // is that no card runs past the body's right edge.
    void narrowAndWideLayouts()
    {
        QFETCH(int, width);
        addAnnee("an-2024", "2024-2025", kEcole);
        addEnfant(kEcole, "el-1", "Kabila", "Mwamba", "Joseph", "F", pngBytes());
        addEnfant(kEcole, "el-2", "Banza", "Ilunga", "Marie-Claire Bernadette", "M");
        enrol(kEcole, "el-1", "an-2024", "cl-6", "6ème B");
        ParentEcolePage* page = showPage(width);
        QVERIFY(page);
        auto* scaffold = page->findChild<ResponsiveScaffold*>();
        QVERIFY(scaffold);
        // No destinations: neither rail nor drawer at any width.
        QVERIFY(!scaffold->isRailMode());
        QVERIFY(!scaffold->drawer());
        QVERIFY(page->body()->width() <= 1100);
        for (EnfantCard* card : page->cards())
            QVERIFY(card->geometry().right() <= page->body()->width());
        save(QStringLiteral("parent_ecole_%1").arg(width));
    }
};

// The test class is declared in a source file, so the generated meta-object code has to be
// included below it.
QTEST_MAIN(TestParentEcolePage)
#include "test_parent_ecole_page.moc"
