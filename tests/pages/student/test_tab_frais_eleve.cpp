/*
 * Drives the fees section of a student's record through its widgets over a test store, and checks
 * both what the screen says and what the store holds afterwards. Tests seed rows by SQL, show the
 * section or the whole record page, act on cards and dialogs, then poll until the asynchronous
 * read or write has landed. The window, the received messages, the id counter and the environment
 * are shared members, set up and taken down around each test. Rows seeded after the section has
 * loaded stay unseen until a reload, so the order of seeding and showing matters.
 */
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/frais_eleve_card.h"
#include "pages/student/paiement_dialog.h"
#include "pages/student/raison_dialog.h"
#include "pages/student/record_format.h"
#include "pages/student/reduction_dialog.h"
#include "pages/student/reductions_dialog.h"
#include "pages/student/resume_devise_row.h"
#include "pages/student/signalement_dialog.h"
#include "pages/student/tab_frais_eleve.h"
#include "pages/student/tab_message.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/print_preview.h"
#include "platform/ui/text_form_field.h"
#include "store/app_database.h"
#include "support/file_size_limit.h"
#include "support/pdf_tools.h"
#include "support/screenshots.h"
#include "support/small_file_system.h"
#include "support/store_hold.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// These ids link the seeded rows to the student that eleveItem() builds. Costs are stored against
// the class, section and year, payments and reductions against the student and year, so a row
// written with another id would not count for this student.
const QString kEcole = QStringLiteral("ec-1");
const QString kAnnee = QStringLiteral("an-1");
const QString kSection = QStringLiteral("se-1");
const QString kClasse = QStringLiteral("cl-1");
const QString kEleve = QStringLiteral("el-1");

// Builds a fresh item per call, so a test may alter its copy: messagesInPlaceOfTheList() clears
// the year on its own. The first name matters as well, since the two report dialogs are expected
// to say it back ("Absence signalée pour Grâce.").
EleveItem eleveItem()
{
    EleveItem eleve;
    eleve.nom = QStringLiteral("Mbuyi");
    eleve.postnom = QStringLiteral("Kalala");
    eleve.prenom = QStringLiteral("Grâce");
    eleve.classeNom = QStringLiteral("6e A");
    eleve.sexe = QStringLiteral("F");
    eleve.uuid = kEleve;
    eleve.ecoleUuid = kEcole;
    eleve.anneeUuid = kAnnee;
    eleve.sectionUuid = kSection;
    eleve.classeUuid = kClasse;
    return eleve;
}

// The name must belong to a button of this dialog, because the pointer found is used unchecked.
// QPushButton::click() does nothing on a disabled button, so a test that depends on the press has
// to look at its effect.
void click(QDialog* dialog, const QString& button)
{
    dialog->findChild<QPushButton*>(button)->click();
}

} // namespace

// QtTest runs the private slots as tests, calling a slot named like the test plus _data first to
// get its rows. Helpers therefore stay in the plain private sections; moving one under Q_SLOTS
// could make it run as a test.
class TestTabFraisEleve : public QObject {
    Q_OBJECT

private:
    // Declared before the window so that member destruction, which goes in reverse order, takes
    // the window down first, the same order cleanup() follows by hand.
    std::unique_ptr<TestEnvironment> env;
    // Filled by showRoot() with the window under test. The raw pointers to sections, pages and
    // cards that tests hold point into it, so none may be used after it is reset.
    std::unique_ptr<MyApp> root;
    // What the application said in its message bars, in order of arrival. Failure tests wait for
    // this list to become non-empty, which works because init() clears it and the steps before the
    // failure say nothing.
    QList<SnackBarMessage> messages;
    // One counter feeds both the numeric id and the uuid suffix of the rows the helpers insert, so
    // neither repeats within a test even across tables.
    int nextId = 1;

    // A fee of the school with, when given, its cost at the class level for the year.
    QString addFrais(const QString& nom, std::optional<qint64> cout, const QVariant& sigle)
    {
        // Built before the counter moves, because the cost row below needs it too. In a fresh test
        // the first fee is fr-1 with id 1, and its cost is cf-2 with id 2, leaving 3 for the next
        // row.
        const QString uuid = QStringLiteral("fr-%1").arg(nextId);
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_frais (uuid, id, sync, ecole_uuid, nom) VALUES (?, ?, 1, ?, ?)"),
                          {uuid, nextId++, kEcole, nom});
        // With std::nullopt no cost row exists at all, which is different from a cost of zero: the
        // card then shows no sums and the payment dialog sets no upper bound.
        if (cout)
            StoreSql::execute(QStringLiteral("INSERT INTO dorvel_cout_frais (uuid, id, sync, frais_uuid, annee_scolaire_uuid, "
                                             "section_uuid, classe_uuid, cout, sigle_monnaie) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                              {QStringLiteral("cf-%1").arg(nextId), nextId++, uuid, kAnnee, kSection, kClasse, *cout, sigle});
        return uuid;
    }

    // The date is written as the text given, so a test can store one in another form such as
    // "5-3-2025", or pass an empty QVariant for a payment without a date.
    void addPaiement(const QString& frais, double montant, const QVariant& date = QStringLiteral("2025-01-10"),
                     const QVariant& observation = QVariant())
    {
        // A braced list is evaluated from left to right, so the uuid takes the counter's value
        // before nextId++ moves it on. As plain function arguments the two would have no fixed
        // order.
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_paiement (uuid, id, sync, eleve_uuid, frais_uuid, "
                                         "annee_scolaire_uuid, montant, date_paiement, observation) "
                                         "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                          {QStringLiteral("pa-%1").arg(nextId), nextId++, kEleve, frais, kAnnee, montant, date, observation});
    }

    // Returns the uuid for addReduction(). Tests that need no link still call it, because a reason
    // in the store is what the reduction dialog preselects.
    QString addRaison(const QString& nom)
    {
        const QString uuid = QStringLiteral("ra-%1").arg(nextId);
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_raison_reduction (uuid, id, sync, ecole_uuid, nom) "
                                         "VALUES (?, ?, 1, ?, ?)"),
                          {uuid, nextId++, kEcole, nom});
        return uuid;
    }

    // `sync` is open to the caller because later writes depend on it: a row seeded with 7 is
    // expected to end at -7 once changed or deleted, while one that is left alone keeps 7.
    QString addReduction(const QString& frais, const QString& raison, double montant, qint64 sync = 1)
    {
        const QString uuid = QStringLiteral("re-%1").arg(nextId);
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_reduction (uuid, id, sync, eleve_uuid, frais_uuid, "
                                         "annee_scolaire_uuid, raison_reduction_uuid, montant) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {uuid, nextId++, sync, kEleve, frais, kAnnee, raison, montant});
        return uuid;
    }

    // Shows the section by itself and returns once its first read has ended, well or not. The
    // result of the wait is not checked here, so a test about a read that fails asks isLoading()
    // again.
    TabFraisEleve* showSection(EleveItem eleve = eleveItem(), int width = 900)
    {
        auto* section = new TabFraisEleve(std::move(eleve));
        showRoot(root, section, {width, 800}, messages);
        waitUntil([&] { return !section->isLoading(); });
        return section;
    }

    // Finds the summary row of one currency by its "devise" property, or gives nullptr when the
    // summary has none. During a reload the row can be missing, so polling code has to test the
    // pointer before reading it.
    static ResumeDeviseRow* resumeOf(TabFraisEleve* section, const QString& devise)
    {
        for (ResumeDeviseRow* row : section->resume())
            if (row->property("devise").toString() == devise)
                return row;
        return nullptr;
    }

    // QList::value() gives nullptr for an index out of range instead of asserting, so a condition
    // may ask for a card while the list is being rebuilt, provided it checks the pointer or the
    // list size first.
    static FraisEleveCard* card(TabFraisEleve* section, int index)
    {
        return section->cards().value(index);
    }

    // Meant for polling: it gives an empty string while the card is absent, so a waitUntil()
    // condition can call it through a reload. Otherwise both texts are joined, as in "0 / 98.50
    // USD | Réduction : 1.50 USD".
    static QString reloadedCardTexts(TabFraisEleve* section, int index)
    {
        FraisEleveCard* c = card(section, index);
        return c ? c->subtitle() + QStringLiteral(" | ") + c->reductionText() : QString();
    }

    // Expands the card before pressing its action button, then waits for the dialog. The card must
    // exist and have that button, which is not so where the section is shown without the payments;
    // callers check the dialog returned.
    PaiementDialog* openPaiement(TabFraisEleve* section, int index)
    {
        FraisEleveCard* c = card(section, index);
        c->setExpanded(true);
        c->actionButton()->click();
        return shownDialog<PaiementDialog>(QStringLiteral("paiementDialog"));
    }

    // Unlike openPaiement(), this does not expand the card first: the reduction button is pressed
    // on the card as it stands.
    ReductionsDialog* openReductions(TabFraisEleve* section, int index)
    {
        card(section, index)->reductionButton()->click();
        return shownDialog<ReductionsDialog>(QStringLiteral("reductionsDialog"));
    }

private Q_SLOTS:
    // Runs once, before the first init(), so the toolkit settings are in place before a test
    // creates a window.
    void initTestCase() { MyApp::configureToolkit(); }

    // Runs before each test and each of its data rows. The environment has to exist before the
    // clock is fixed and the store opened, and the store must be ready before a test inserts its
    // rows.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // Payment dialogs propose the current day, so the tests can expect 05/03/2025 whatever the
        // day they run.
        env->fixClock(QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
        await(AppDatabase::instance().initialize());
        messages.clear();
        // The store is new, so numbering can start again; a test then gets the same ids whether it
        // runs alone or after others.
        nextId = 1;
    }

    // Also runs after a test that stopped at a failed check, so it can't assume that the dialogs
    // were closed or the preview opener put back.
    void cleanup()
    {
        // The opener is static and some tests install one that refers to their local variables.
        // Leaving it set would let the next receipt write into a stack frame that is gone.
        TabFraisEleve::setOuvreurApercu({});
        // Dialogs left open are rejected while the window behind them still exists. Those that are
        // hidden are passed over, since they have already been answered.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        // Lets the event loop run what the rejections set going before the window is destroyed.
        runFor(10);
        // The window goes before the environment, so no widget outlives the store and the clock it
        // was created with.
        root.reset();
        env.reset();
    }

    // Rows for RecordFormat::montant(): whole amounts are written without decimals, others with
    // two, as 150 gives "150" and 12.5 gives "12.50".
    void amountsShowTheirCents_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::addRow("whole") << 150.0 << "150";
        QTest::addRow("half") << 12.5 << "12.50";
        QTest::addRow("cents") << 13.49 << "13.49";
        // None of these three decimals is exact in binary, so their sum need not be exactly 10.
        // The text must be decided after rounding to the cent, or noise would turn a whole amount
        // into one with decimals.
        QTest::addRow("float noise on a whole amount") << 8.2 + 1.7 + 0.1 << "10";
        // 0.125 is exact in binary, so this is a true tie: rounding half away from zero gives 0.13
        // where rounding half to even would give 0.12.
        QTest::addRow("half a cent away from zero") << 0.125 << "0.13";
        // Rounds to zero and must lose its sign with it, giving "0" and not "-0".
        QTest::addRow("below a cent") << -0.004 << "0";
        QTest::addRow("negative") << -12.5 << "-12.50";
        QTest::addRow("negative cents") << -0.4 << "-0.40";
    }

    // Compares the text alone, without a window or a row in the store, so a failure here points at
    // the formatting and not at the section's sums.
    void amountsShowTheirCents()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        QCOMPARE(RecordFormat::montant(amount), shown);
    }

    // What a cashier reads adds up: 60.50 then 90 on a fee of 150, in every place of the section.
    void amountsWithCentsAddUpEverywhere()
    {
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_ecole (uuid, id, sync, nom) VALUES (?, 1, 1, 'Athénée')"), {kEcole});
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Minerval"), 150, QStringLiteral("USD"));
        addPaiement(a, 60.5, QStringLiteral("2025-01-10"));
        addReduction(a, bourse, 0.25);
        TabFraisEleve* section = showSection();
        FraisEleveCard* fee = card(section, 0);
        // The reduction lowers what is due before the payment is taken off: 150 - 0.25 = 149.75,
        // and 149.75 - 60.50 leaves 89.25. The card's chip writes that remainder with a minus
        // sign, the summary row without one.
        QCOMPARE(fee->subtitle(), QStringLiteral("60.50 / 149.75 USD • réduction 0.25"));
        QCOMPARE(fee->resteChip(), QStringLiteral("-89.25 USD"));
        QCOMPARE(fee->reductionText(), QStringLiteral("Réduction : 0.25 USD"));
        QCOMPARE(fee->reductionDetail(), QStringLiteral("Bourse: 0.25 USD"));
        QCOMPARE(fee->paiementLines(), QStringList{QStringLiteral("60.50 USD | 10/01/2025")});
        ResumeDeviseRow* usd = resumeOf(section, "USD");
        QCOMPARE(usd->valeur("Réduction"), QStringLiteral("0.25"));
        QCOMPARE(usd->valeur("Payé"), QStringLiteral("60.50"));
        QCOMPARE(usd->valeur("Reste"), QStringLiteral("89.25"));

        ReductionsDialog* reductions = openReductions(section, 0);
        QVERIFY(reductions);
        QVERIFY2(reductions->rowTexts().contains(QStringLiteral("Bourse: 0.25 USD")), qPrintable(reductions->rowTexts().join('/')));
        reductions->reject();
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("reductionsDialog")); }));
        // Removed behind the section's back, so what follows is asked to reload by hand. Without
        // the reduction the amount due is the full 150 again.
        StoreSql::execute(QStringLiteral("DELETE FROM dorvel_reduction"));
        auto sansReduction = section->_rafraichir();
        // Both parts of the condition count: loading must have ended and the card must be back
        // before openPaiement() reaches for it.
        QVERIFY(waitUntil([&] { return !section->isLoading() && section->cards().size() == 1; }));

        PaiementDialog* dialog = openPaiement(section, 0);
        QVERIFY(dialog);
        // 150 - 60.50 = 89.50, the bound that the next entry is tested against.
        QCOMPARE(dialog->resteText(), QStringLiteral("Reste à payer : 89.50 USD"));
        // 90 is half a unit above the 89.50 left, so the dialog must refuse it and mark the field.
        dialog->montantField()->setText(QStringLiteral("90"));
        click(dialog, QStringLiteral("enregistrerButton"));
        QVERIFY(dialog->montantField()->errorText().has_value());
        dialog->reject();
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("paiementDialog")); }));
        // Written straight to the store, past the check that just refused it, in order to reach an
        // overpaid fee: 60.50 + 90 = 150.50 on 150.
        addPaiement(a, 90, QStringLiteral("2025-02-10"));
        auto secondPaiement = section->_rafraichir();
        QVERIFY(waitUntil([&] { return !section->isLoading() && section->cards().size() == 1; }));
        // Taken again after the reload instead of reusing the earlier pointer, which belongs to
        // the list as it was before.
        fee = card(section, 0);
        QCOMPARE(fee->paiementLines(), (QStringList{QStringLiteral("90 USD | 10/02/2025"), QStringLiteral("60.50 USD | 10/01/2025")}));
        QCOMPARE(fee->subtitle(), QStringLiteral("150.50 / 150 USD"));
        QCOMPARE(resumeOf(section, "USD")->valeur("Payé"), QStringLiteral("150.50"));

        // The receipt of the first payment says what was paid.
        fee->setExpanded(true);
        // Payment lines run from newest to oldest, so the last button belongs to the payment of
        // January, 60.50.
        fee->paiementButtons().last()->click();
        QDialog* preview = shownDialog(QStringLiteral("printPreviewDialog"));
        QVERIFY(preview);
        auto* ticket = preview->findChild<PrintPreview*>();
        QVERIFY(waitUntil([&] { return !ticket->isLoading(); }));
        const QStringList lines = PdfTools::lines(ticket->documentBytes());
        QVERIFY2(lines.contains(QStringLiteral("Montant 60.50 USD")), qPrintable(lines.join('|')));
        QVERIFY2(lines.contains(QStringLiteral("Total frais 150 USD")), qPrintable(lines.join('|')));
        // The remainder counts both payments and not just the one printed: 150 - 150.50 is below
        // zero and is written as 0.
        QVERIFY2(lines.contains(QStringLiteral("Reste 0 USD")), qPrintable(lines.join('|')));
    }

    // Fees A and C end in the same row because C has no currency and takes the default, here USD;
    // D has no cost and adds nothing to the total. The rows follow the order in which currencies
    // are met, USD from A and then CDF from B.
    void summaryByCurrencyInOrderMet()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addFrais(QStringLiteral("Frais B"), 5000, QStringLiteral("CDF"));
        const QString c = addFrais(QStringLiteral("Frais C"), 50, QVariant());
        addFrais(QStringLiteral("Frais D"), std::nullopt, QVariant());
        addPaiement(a, 40.5);
        addPaiement(c, 10);
        TabFraisEleve* section = showSection();
        QCOMPARE(section->resume().size(), 2);
        QCOMPARE(section->resume().at(0)->property("devise").toString(), QStringLiteral("USD"));
        QCOMPARE(section->resume().at(1)->property("devise").toString(), QStringLiteral("CDF"));
        ResumeDeviseRow* usd = resumeOf(section, "USD");
        // 100 from A and 50 from C make 150; the payments 40.50 and 10 make 50.50, which leaves
        // 99.50.
        QCOMPARE(usd->valeur("Total frais"), QStringLiteral("150"));
        QCOMPARE(usd->valeur("Payé"), QStringLiteral("50.50"));
        QCOMPARE(usd->valeur("Réduction"), QStringLiteral("0"));
        QCOMPARE(usd->valeur("Reste"), QStringLiteral("99.50"));
        // Red marks a remainder still owed; overpaidFeeShowsZeroInGreen() checks the colour used
        // at zero.
        QCOMPARE(usd->couleur("Reste"), QColor(0xD3, 0x2F, 0x2F));
        QCOMPARE(resumeOf(section, "CDF")->valeur("Reste"), QStringLiteral("5000"));
        QCOMPARE(section->cards().size(), 4);
        QCOMPARE(card(section, 0)->subtitle(), QStringLiteral("40.50 / 100 USD"));
        QCOMPARE(card(section, 0)->resteChip(), QStringLiteral("-59.50 USD"));
        // A fee without a currency writes the default one; one without cost shows no sums.
        QCOMPARE(card(section, 2)->subtitle(), QStringLiteral("10 / 50 USD"));
        QCOMPARE(card(section, 3)->subtitle(), QString());
        QCOMPARE(card(section, 3)->resteChip(), QString());
        // A fee without a cost has nothing to measure payments against, so it does not count as
        // complete and its payment button stays usable.
        QVERIFY(!card(section, 3)->etat().complet);
        QVERIFY(card(section, 3)->actionButton()->isEnabled());
    }

    // Where the role does not receive the payments, a payment and a reduction this installation
    // holds (written here before) make no total: the costs alone, the line saying who keeps the
    // payments, and no entry.
    void withoutThePaymentsOnlyTheCostsShow()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addFrais(QStringLiteral("Frais B"), std::nullopt, QVariant());
        addPaiement(a, 40);
        addReduction(a, addRaison(QStringLiteral("Bourse")), 10);
        // Built here and not through showSection(), which leaves this second argument at its
        // default. False is the case where the payments are not received.
        auto* section = new TabFraisEleve(eleveItem(), false);
        showRoot(root, section, {900, 800}, messages);
        QVERIFY(waitUntil([&] { return !section->isLoading(); }));

        QCOMPARE(section->paiementsAilleursText(), TabFraisEleve::kPaiementsAilleursText);
        ResumeDeviseRow* usd = resumeOf(section, "USD");
        QVERIFY(usd);
        QCOMPARE(usd->valeur("Total frais"), QStringLiteral("100"));
        // A label that the row does not show reads as an empty string, so these checks tell a
        // figure left out from one written as "0".
        for (const char* figure : {"Payé", "Réduction", "Reste"})
            QCOMPARE(usd->valeur(QString::fromUtf8(figure)), QString());
        QCOMPARE(section->cards().size(), 2);
        QCOMPARE(card(section, 0)->subtitle(), QStringLiteral("100 USD"));
        QCOMPARE(card(section, 1)->subtitle(), QString());
        for (FraisEleveCard* fee : section->cards()) {
            QCOMPARE(fee->resteChip(), QString());
            // The buttons are absent in this mode, not merely disabled, so code that reaches for
            // them must test the pointer.
            QVERIFY(!fee->actionButton());
            QVERIFY(!fee->reductionButton());
            QVERIFY(fee->paiementLines().isEmpty());
            // There is nothing to unfold, so the request to expand must leave the card closed.
            fee->setExpanded(true);
            QVERIFY(!fee->isExpanded());
        }
    }

    // The default currency is taken from the fees themselves: as B names CDF, A is counted with it
    // instead of getting a USD row.
    void emptyCurrencyCountsUnderTheDefault()
    {
        addFrais(QStringLiteral("Frais A"), 30, QStringLiteral(""));
        addFrais(QStringLiteral("Frais B"), 70, QStringLiteral("CDF"));
        TabFraisEleve* section = showSection();
        QCOMPARE(section->resume().size(), 1);
        // 30 from A plus 70 from B, in a single row.
        QCOMPARE(resumeOf(section, "CDF")->valeur("Total frais"), QStringLiteral("100"));
        // The card keeps the fee's own empty currency.
        QCOMPARE(card(section, 0)->subtitle(), QStringLiteral("0 / 30 "));
    }

    // With no fee naming a currency, the summary has nothing to borrow from and falls back to USD.
    void noCurrencyAnywhereGivesUsd()
    {
        addFrais(QStringLiteral("Frais A"), 30, QVariant());
        TabFraisEleve* section = showSection();
        QVERIFY(resumeOf(section, "USD"));
    }

    // The remainder is summed fee by fee, each stopping at zero. A has 100 - 120, taken as 0, and
    // B still has 50, so 50 is owed; taking 120 off the joint total of 150 would show 30 and hide
    // part of B's debt.
    void overReducedFeeDoesNotHideAnotherDebt()
    {
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addFrais(QStringLiteral("Frais B"), 50, QStringLiteral("USD"));
        addReduction(a, bourse, 120);
        TabFraisEleve* section = showSection();
        ResumeDeviseRow* usd = resumeOf(section, "USD");
        QCOMPARE(usd->valeur("Réduction"), QStringLiteral("120"));
        QCOMPARE(usd->valeur("Reste"), QStringLiteral("50"));
        FraisEleveCard* reduced = card(section, 0);
        QVERIFY(reduced->etat().complet);
        // The amount due stops at 0 instead of going down to -20, while the reduction is still
        // written in full.
        QCOMPARE(reduced->subtitle(), QStringLiteral("0 / 0 USD • réduction 120"));
        QCOMPARE(reduced->resteChip(), QString());
        QCOMPARE(reduced->reductionText(), QStringLiteral("Réduction : 120 USD"));
        QCOMPARE(reduced->reductionDetail(), QStringLiteral("Bourse: 120 USD"));
        // A complete fee takes no further payment, so its action button is disabled even though
        // nothing was paid.
        QVERIFY(!reduced->actionButton()->isEnabled());
    }

    // 100 less a reduction of 20 leaves 80 due, and 90 was paid. The surplus of 10 is not shown as
    // a negative remainder: the row says 0, and the card drops its chip.
    void overpaidFeeShowsZeroInGreen()
    {
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addReduction(a, bourse, 20);
        addPaiement(a, 90);
        TabFraisEleve* section = showSection();
        ResumeDeviseRow* usd = resumeOf(section, "USD");
        QCOMPARE(usd->valeur("Reste"), QStringLiteral("0"));
        QCOMPARE(usd->couleur("Reste"), QColor(0x38, 0x8E, 0x3C));
        QVERIFY(card(section, 0)->etat().complet);
        QCOMPARE(card(section, 0)->resteChip(), QString());
    }

    // 8.2 + 1.7 + 0.1 can fall just short of 10 in floating point. Completion must be judged to
    // the cent, or a fully paid fee would stay open with a remainder too small to display.
    void centsCompleteTheFee()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 10, QStringLiteral("USD"));
        addPaiement(a, 8.2);
        addPaiement(a, 1.7);
        addPaiement(a, 0.1);
        TabFraisEleve* section = showSection();
        QVERIFY(card(section, 0)->etat().complet);
        QCOMPARE(resumeOf(section, "USD")->valeur("Reste"), QStringLiteral("0"));
        // The press must have no effect on a complete fee, which is why the dialog's absence is
        // checked at once, without a wait.
        card(section, 0)->actionButton()->click();
        QVERIFY(!visibleDialog(QStringLiteral("paiementDialog")));
    }

    // A short fee name stays on one line where the card has room for it, and wraps where not.
    void feeTitleWrapsOnlyWhenShort()
    {
        addFrais(QStringLiteral("Minerval 1er trimestre"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection(eleveItem(), 900);
        auto* title = card(section, 0)->findChild<QLabel*>(QStringLiteral("fraisNom"));
        QVERIFY(title);
        QVERIFY(waitUntil([&] { return title->isVisible(); }));
        // Heights are compared with the title's own line spacing, so the test does not depend on
        // the font in use: under two lines means one line, two or more means wrapped.
        const int line = title->fontMetrics().lineSpacing();
        QVERIFY2(title->height() < 2 * line, qPrintable(QString::number(title->height())));
        // Narrows the window that is already shown, so the same label has to wrap again through
        // its layout; the new height comes with later events, hence the wait.
        root->resize(330, 800);
        QVERIFY(waitUntil([&] { return title->height() >= 2 * line; }));
        QVERIFY(title->width() <= card(section, 0)->width());
    }

    // Covers three stored dates: an ISO one, one typed day first, and none. "5-3-2025" sorts first
    // because the character 5 comes after the 2 that starts "2025-03-05", and the missing date
    // comes last with its own wording.
    void paymentLinesShowDateAndObservation()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addPaiement(a, 20, QStringLiteral("2025-03-05"), QStringLiteral("Espèces"));
        addPaiement(a, 12.5, QStringLiteral("5-3-2025"));
        addPaiement(a, 10, QVariant());
        TabFraisEleve* section = showSection();
        // Newest first in the stored text's order, so a date typed d-m-y sorts before the others.
        QCOMPARE(card(section, 0)->paiementLines(),
                 (QStringList{"12.50 USD | 2025/3/5", "20 USD | 05/03/2025 • Espèces", "10 USD | Date inconnue"}));
    }

    // Two reasons for an empty list give two texts: the class has no fee, or the student item
    // lacks an id that the read needs.
    void messagesInPlaceOfTheList()
    {
        TabFraisEleve* section = showSection();
        QCOMPARE(section->messageText(), QStringLiteral("Aucun frais défini pour cette classe."));
        QVERIFY(section->resume().isEmpty());
        EleveItem sansAnnee = eleveItem();
        sansAnnee.anneeUuid.reset();
        // The first window goes before the second is shown, so the pointer to the first section is
        // replaced and not read again.
        root.reset();
        section = showSection(sansAnnee);
        QCOMPARE(section->messageText(), QStringLiteral("Informations insuffisantes pour charger les frais."));
    }

    // The table is dropped before the section is shown, so its first read fails. The section must
    // then leave its loading state and report the error, or the user would face a progress sign
    // without end.
    void failingReadEndsTheProgress()
    {
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_paiement"));
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        QVERIFY(!section->isLoading());
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Impossible de charger les frais : ")));
    }

    // Follows one valid entry from the field to the row and back to the card: the amount is read
    // with a comma, the date is stored in ISO form, the remark loses its outer spaces, and the
    // section reloads by itself.
    void paymentWithinTheRemainingAmount()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addPaiement(a, 0.5);
        TabFraisEleve* section = showSection();
        PaiementDialog* dialog = openPaiement(section, 0);
        QVERIFY(dialog);
        QCOMPARE(dialog->resteText(), QStringLiteral("Reste à payer : 99.50 USD"));
        // The proposed date is the day fixed in init().
        QCOMPARE(dialog->dateField()->text(), QStringLiteral("05/03/2025"));
        dialog->montantField()->setText(QStringLiteral("12,5"));
        // Day and month without leading zeros are accepted, and the order is day first: this is 4
        // March, stored as 2025-03-04.
        dialog->dateField()->setText(QStringLiteral("4/3/2025"));
        dialog->observationEdit()->setPlainText(QStringLiteral("  Espèces "));
        click(dialog, QStringLiteral("enregistrerButton"));
        // The size is tested before the card is reached, because the list may be empty while the
        // section reloads after the save.
        QVERIFY(waitUntil([&] { return section->cards().size() == 1 && card(section, 0)->paiementLines().size() == 2; }));
        // 12.5 is exact in binary, so comparing the stored amount by equality finds the row.
        const SqlRows rows = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_paiement WHERE montant = 12.5"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().textOr("date_paiement"), QStringLiteral("2025-03-04"));
        QCOMPARE(rows.first().textOr("observation"), QStringLiteral("Espèces"));
        QCOMPARE(rows.first().textOr("frais_uuid"), a);
        QCOMPARE(rows.first().textOr("annee_scolaire_uuid"), kAnnee);
        // A row created by the application carries sync 0, unlike the seeded ones, which have 1.
        // Other tests use this value to pick out what a dialog has written.
        QCOMPARE(rows.first().integer("sync"), std::optional<qint64>(0));
        // 0.50 + 12.50 = 13 paid, which leaves 87 of the 100.
        QCOMPARE(card(section, 0)->subtitle(), QStringLiteral("13 / 100 USD"));
        QCOMPARE(resumeOf(section, "USD")->valeur("Reste"), QStringLiteral("87"));
    }

    // The bound is inclusive: with 0.50 already paid on 100, exactly 99.50 is accepted and
    // completes the fee. The row "beyond the remaining" below covers the next cent up.
    void paymentEqualToTheRemainingCompletesTheFee()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addPaiement(a, 0.5);
        TabFraisEleve* section = showSection();
        PaiementDialog* dialog = openPaiement(section, 0);
        dialog->montantField()->setText(QStringLiteral("99.50"));
        click(dialog, QStringLiteral("enregistrerButton"));
        QVERIFY(waitUntil([&] { return section->cards().size() == 1 && card(section, 0)->etat().complet; }));
    }

    // Each row breaks one field and leaves the other valid. An empty string in an error column
    // means that no message is expected there, so the wrong field being marked fails the test too.
    void refusedPaymentEntries_data()
    {
        QTest::addColumn<QString>("montant");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("montantError");
        QTest::addColumn<QString>("dateError");
        QTest::addRow("zero") << "0" << "05/03/2025" << "Veuillez saisir un montant valide." << "";
        QTest::addRow("letters") << "abc" << "05/03/2025" << "Veuillez saisir un montant valide." << "";
        // One cent above the 99.50 left once the test's 0.50 is taken off 100; the message names
        // the bound.
        QTest::addRow("beyond the remaining") << "99.51" << "05/03/2025" << "Le montant ne peut pas dépasser 99.50 USD." << "";
        // Written in the right form but absent from the calendar, so checking the pattern alone
        // would let it through.
        QTest::addRow("no such day") << "10" << "31/02/2025" << "" << "Veuillez saisir une date valide (JJ/MM/AAAA).";
        QTest::addRow("not a date") << "10" << "hier" << "" << "Veuillez saisir une date valide (JJ/MM/AAAA).";
    }

    // Runs a refused entry and then checks three things: the dialog is still open, the messages
    // stand under the right fields, and the store holds just the payment seeded at the start.
    void refusedPaymentEntries()
    {
        QFETCH(QString, montant);
        QFETCH(QString, date);
        QFETCH(QString, montantError);
        QFETCH(QString, dateError);
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addPaiement(a, 0.5);
        TabFraisEleve* section = showSection();
        PaiementDialog* dialog = openPaiement(section, 0);
        dialog->montantField()->setText(montant);
        dialog->dateField()->setText(date);
        click(dialog, QStringLiteral("enregistrerButton"));
        // Gives a save started by mistake time to write its row or close the dialog, so that the
        // checks below would notice it.
        runFor(30);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->montantField()->errorText().value_or(QString()), montantError);
        QCOMPARE(dialog->dateField()->errorText().value_or(QString()), dateError);
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT * FROM dorvel_paiement")).size(), 1);
        // Changing the amount removes its message at once, before another press on the save
        // button.
        dialog->montantField()->setText(QStringLiteral("5"));
        QCOMPARE(dialog->montantField()->errorText(), std::optional<QString>());
    }

    // Error lines make the dialog grow: no inner scroll bar, the next field stays in sight.
    void errorLinesGrowTheDialogs()
    {
        // The reduction dialog tests the reason before the amount. With a reason in the store it
        // opens on that one, so the amount of 0 below gets as far as its own message.
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        Q_UNUSED(bourse);
        TabFraisEleve* section = showSection();
        // True when the dialog's scroll area has no distance left to scroll and the fields lie
        // wholly inside its visible part. It is polled, since the dialog takes its new size
        // through later layout events.
        const auto allInSight = [](QDialog* dialog, const QList<QWidget*>& fields) {
            auto* area = dialog->findChild<QScrollArea*>();
            if (!area || area->verticalScrollBar()->maximum() > 0)
                return false;
            for (QWidget* field : fields)
                if (!area->viewport()->rect().contains(QRect(field->mapTo(area->viewport(), QPoint()), field->size())))
                    return false;
            return true;
        };

        PaiementDialog* paiement = openPaiement(section, 0);
        QVERIFY(paiement);
        const QList<QWidget*> fields{paiement->montantField(), paiement->dateField(), paiement->observationEdit()};
        paiement->montantField()->setText(QStringLiteral("abc"));
        click(paiement, QStringLiteral("enregistrerButton"));
        QVERIFY(paiement->montantField()->errorText());
        QVERIFY(waitUntil([&] { return allInSight(paiement, fields); }));
        // A valid amount moves the refusal on to the date, so the dialog is measured with the
        // message in the other place.
        paiement->montantField()->setText(QStringLiteral("10"));
        paiement->dateField()->setText(QStringLiteral("31/02/2025"));
        click(paiement, QStringLiteral("enregistrerButton"));
        QVERIFY(paiement->dateField()->errorText());
        QVERIFY(waitUntil([&] { return allInSight(paiement, fields); }));
        paiement->reject();
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("paiementDialog")); }));

        ReductionsDialog* list = openReductions(section, 0);
        QVERIFY(list);
        click(list, QStringLiteral("ajouterButton"));
        auto* entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        QVERIFY(entry);
        entry->montantField()->setText(QStringLiteral("0"));
        click(entry, QStringLiteral("enregistrerButton"));
        QVERIFY(entry->montantField()->errorText());
        QVERIFY(waitUntil([&] { return allInSight(entry, {entry->raisonCombo(), entry->montantField()}); }));
        // The entry dialog was opened from the list, so it is closed first.
        entry->reject();
        list->reject();
    }

    // Without a cost there is no remainder to state or enforce, so a large amount is accepted. An
    // empty date is accepted too and stored as NULL, not as an empty text.
    void feeWithoutCostHasNoUpperBound()
    {
        addFrais(QStringLiteral("Uniforme"), std::nullopt, QVariant());
        TabFraisEleve* section = showSection();
        PaiementDialog* dialog = openPaiement(section, 0);
        QCOMPARE(dialog->resteText(), QString());
        dialog->montantField()->setText(QStringLiteral("1000000"));
        dialog->dateField()->setText(QString());
        click(dialog, QStringLiteral("enregistrerButton"));
        QVERIFY(waitUntil([&] { return section->cards().size() == 1 && card(section, 0)->paiementLines().size() == 1; }));
        const SqlRows rows = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_paiement"));
        QVERIFY(rows.first().isNull("date_paiement"));
        // The payment is counted as paid although the fee adds nothing to the total, so the row
        // shows 1000000 paid against a total of 0.
        QCOMPARE(resumeOf(section, "USD")->valeur("Payé"), QStringLiteral("1000000"));
        QCOMPARE(resumeOf(section, "USD")->valeur("Total frais"), QStringLiteral("0"));
    }

    // Enter in the amount saves the payment; it never cancels what was typed.
    void enterSavesThePayment()
    {
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        PaiementDialog* dialog = openPaiement(section, 0);
        // Keys are sent to the inner line edit, which is where a user's typing and Enter arrive;
        // setting the text on the field would skip that path.
        QTest::keyClicks(dialog->montantField()->input(), QStringLiteral("20"));
        QTest::keyClick(dialog->montantField()->input(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return section->cards().size() == 1 && card(section, 0)->paiementLines().size() == 1; }));
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT montant FROM dorvel_paiement")).first().textOr("montant"),
                 QStringLiteral("20"));
    }

    void failedPaymentShowsTheError()
    {
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        PaiementDialog* dialog = openPaiement(section, 0);
        // Dropped once the dialog is open: the section has loaded normally, and the insert is the
        // step that fails.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_paiement"));
        dialog->montantField()->setText(QStringLiteral("10"));
        click(dialog, QStringLiteral("enregistrerButton"));
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Échec de l'enregistrement du paiement : ")));
        QCOMPARE(messages.last().background, std::optional<QColor>(MeaningColors::failure()));
        // The dialog stays, with the amount typed, for another try.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->montantField()->text(), QStringLiteral("10"));
        // Database errors can carry their statement; this check keeps such wording out of what the
        // user reads.
        QVERIFY(!messages.last().text.contains(QStringLiteral("sql")));
    }

    // A disk that fills before the payment is written (a real small file system filled to the
    // brim, or the file-size limit where mounting is not allowed): the message says so in French
    // without the statement, the dialog stays with the amount typed, and once there is room the
    // same press saves it.
    void fullDiskKeepsThePaymentDialog_data()
    {
        // Supplies the columns read below: whether a real file system is used, and the end of the
        // message expected in that case.
        SmallFileSystem::addFullDiskRows();
    }

    void fullDiskKeepsThePaymentDialog()
    {
        QFETCH(bool, realFileSystem);
        QFETCH(QString, said);
        std::unique_ptr<SmallFileSystem> disk;
        if (realFileSystem) {
            // Placed before the fee is inserted and the section shown, so the rows of this test
            // already lie on the small file system. Where it can't be mounted the row is skipped
            // with the reason given.
            disk = SmallFileSystem::underTheStore(env->root(), 4 * 1024 * 1024);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->whyNotMounted()));
        }
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        PaiementDialog* dialog = openPaiement(section, 0);
        dialog->montantField()->setText(QStringLiteral("12,5"));
        // Every page of the payment must then find room of its own.
        StoreSql::query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        {
            // Lives in the inner block, so its end lifts the limit before the second press. The
            // wait for the message is inside the block as well; otherwise the limit could go
            // before the write had failed.
            std::optional<FileSizeLimit> limit;
            if (disk)
                disk->fill();
            else
                limit.emplace(8 * 1024);
            click(dialog, QStringLiteral("enregistrerButton"));
            QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        }
        QCOMPARE(messages.last().text, QStringLiteral("Échec de l'enregistrement du paiement : ") + said);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->montantField()->text(), QStringLiteral("12,5"));
        // The button must be usable again after the failure, since the same press is the way to
        // retry.
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("enregistrerButton"))->isEnabled());
        if (disk)
            disk->makeRoom();
        click(dialog, QStringLiteral("enregistrerButton"));
        QVERIFY(waitUntil([&] { return section->cards().size() == 1 && card(section, 0)->paiementLines().size() == 1; }));
        QVERIFY(!visibleDialog(QStringLiteral("paiementDialog")));
        // One row and not two: the failed attempt has left nothing behind.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT montant FROM dorvel_paiement")).size(), 1);
        // `disk` is a local and is destroyed when this function returns, before cleanup() runs.
        // The window and the store that use it have to be dealt with here, the window first.
        if (disk) {
            root.reset();
            await(AppDatabase::instance().fermerEtRenommer());
        }
    }

private:
    // One of the dialogs of the record that write before they close, opened and filled with typed
    // keys: the payment, the reduction and the new reason of the fees section, and the header's
    // two reports. `shownAfter` tells when what opened it (the section, the reduction dialog under
    // the reason, the record's history) shows what was written; `said` is what the record says
    // once it is.
    struct WritingDialog {
        // Null when one of the dialogs on the way did not appear; tests check this before they use
        // the other fields.
        SavingDialog* dialog = nullptr;
        // The line edit that receives the keys, Enter included. It belongs to the dialog, so it
        // must not be touched once the dialog may have closed.
        QLineEdit* input = nullptr;
        // The table that the dialog inserts into, used to make that insert fail and to count what
        // was written.
        QString table;
        std::function<bool()> shownAfter;
        // Stays empty for the three dialogs of the fees section, where a successful save is
        // expected to bring no message.
        QStringList said;
    };

    // Returns a record without a dialog when a step fails, instead of checking in place: QVERIFY
    // leaves by a plain return, which a function with a result can't do. The caller's
    // QVERIFY(opened.dialog) then stops the test.
    WritingDialog openWritingDialog(const QString& kind)
    {
        WritingDialog opened;
        if (kind == QLatin1String("absence") || kind == QLatin1String("conduct")) {
            auto* page = new EleveDetailPage(eleveItem(), true, [] {}, []() -> QCoro::Task<> { co_return; });
            showRoot(root, page, {1000, 800}, messages);
            // The history must have finished its first read before the dialog opens, so that the
            // single card looked for later can be put down to the report.
            if (!waitUntil([&] { return !page->tabMessage()->isLoading(); }))
                return opened;
            const bool absence = kind == QLatin1String("absence");
            (absence ? page->absenceButton() : page->comportementButton())->click();
            auto* dialog = shownDialog<SignalementDialog>(QStringLiteral("signalementDialog"));
            if (!dialog)
                return opened;
            // The record is expected to name the student by first name in its message, so these
            // texts depend on eleveItem().
            opened = {dialog, dialog->pointsEdit(), QStringLiteral("dorvel_message"),
                      [page] { return page->tabMessage()->cardCount() == 1; },
                      {absence ? QStringLiteral("Absence signalée pour Grâce.") : QStringLiteral("Comportement signalé pour Grâce.")}};
            // The note is typed first and the points last, which leaves the keyboard focus in the
            // points field, where the test presses Enter.
            QTest::keyClicks(dialog->noteEdit(), QStringLiteral("Retard"));
            // Empties the field so that the keys below give exactly 20, whatever it held on
            // opening.
            opened.input->clear();
            opened.input->setFocus();
            QTest::keyClicks(opened.input, QStringLiteral("20"));
            return opened;
        }
        // The reason is seeded for the payment too, where it does no harm; in the reduction case
        // it is what the dialog preselects, so the amount is the one thing left to enter.
        addRaison(QStringLiteral("Bourse"));
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        if (kind == QLatin1String("payment")) {
            PaiementDialog* dialog = openPaiement(section, 0);
            if (!dialog)
                return opened;
            // The section lives as long as the window, so the condition holds a plain pointer to
            // it, unlike those below that watch a dialog.
            opened = {dialog, dialog->montantField()->input(), QStringLiteral("dorvel_paiement"), [section] {
                          return section->cards().size() == 1 && card(section, 0)->paiementLines().size() == 1;
                      }, {}};
        } else {
            ReductionsDialog* list = openReductions(section, 0);
            if (!list)
                return opened;
            click(list, QStringLiteral("ajouterButton"));
            auto* entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
            if (!entry)
                return opened;
            if (kind == QLatin1String("reduction")) {
                // The condition is polled after the entry dialog has closed and may outlive the
                // list as well, so it watches the list through a QPointer, which turns null if the
                // dialog is destroyed.
                const QPointer<ReductionsDialog> shown(list);
                opened = {entry, entry->montantField()->input(), QStringLiteral("dorvel_reduction"),
                          [shown] { return shown && shown->reductions().size() == 1; }, {}};
            } else {
                // The reason dialog is reached through the reduction dialog, so three dialogs are
                // open on top of one another in this case.
                click(entry, QStringLiteral("ajouterRaisonButton"));
                auto* raison = shownDialog<RaisonDialog>(QStringLiteral("raisonDialog"));
                if (!raison)
                    return opened;
                const QPointer<ReductionDialog> shown(entry);
                opened = {raison, raison->nomField()->input(), QStringLiteral("dorvel_raison_reduction"),
                          [shown] { return shown && shown->raisonCombo()->currentText() == QLatin1String("Orphelin"); }, {}};
            }
        }
        opened.input->setFocus();
        // The reason takes a name and the others a number, so the typed text is valid as it stands
        // and Enter can save at once.
        QTest::keyClicks(opened.input, kind == QLatin1String("reason") ? QStringLiteral("Orphelin") : QStringLiteral("20"));
        return opened;
    }

    // Shared by two tests, which both run over the five dialogs. The row names are the French
    // labels, while `kind` is the key that openWritingDialog() compares.
    static void writingDialogs()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Ajouter un paiement") << "payment";
        QTest::newRow("Ajouter une réduction") << "reduction";
        QTest::newRow("Nouvelle raison") << "reason";
        QTest::newRow("Signaler une absence") << "absence";
        QTest::newRow("Signaler un comportement") << "conduct";
    }

    // Keeps the texts and drops the colours, so a test can compare the whole series of messages
    // with the expected list in one step.
    QStringList saidTexts() const
    {
        QStringList texts;
        for (const SnackBarMessage& message : messages)
            texts << message.text;
        return texts;
    }

private Q_SLOTS:
    // A write that fails keeps the dialog with what was typed and says so in red; Enter is the
    // save, and once the store takes the row the same Enter writes it and the dialog closes.
    void failedWriteKeepsTheDialog_data() { writingDialogs(); }

    void failedWriteKeepsTheDialog()
    {
        QFETCH(QString, kind);
        WritingDialog opened = openWritingDialog(kind);
        QVERIFY(opened.dialog);
        const QString typed = opened.input->text();
        // The trigger refuses the insert inside SQLite with a known text, which the message must
        // then contain. A table name can't be bound as a parameter, so it is put into the
        // statement with arg().
        StoreSql::execute(QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                              .arg(opened.table));
        QTest::keyClick(opened.input, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY2(messages.last().text.contains(QStringLiteral("disque plein")), qPrintable(messages.last().text));
        QCOMPARE(messages.last().background, std::optional<QColor>(MeaningColors::failure()));
        // The message and the end of the saving state need not come together, and a second Enter
        // during the save would not start another one.
        QVERIFY(waitUntil([&] { return !opened.dialog->isSaving(); }));
        QVERIFY(opened.dialog->isVisible());
        QCOMPARE(opened.input->text(), typed);
        // In the report dialogs the note is a second typed text, and it has to survive the failure
        // along with the points.
        if (auto* signalement = qobject_cast<SignalementDialog*>(opened.dialog))
            QCOMPARE(signalement->noteEdit()->toPlainText(), QStringLiteral("Retard"));
        QVERIFY(opened.dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled());

        StoreSql::execute(QStringLiteral("DROP TRIGGER refus"));
        // From here the dialog closes and may be destroyed, so it is watched through a QPointer;
        // opened.dialog must not be read after the second Enter.
        const QPointer<SavingDialog> shown(opened.dialog);
        QTest::keyClick(opened.input, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !shown || !shown->isVisible(); }));
        QVERIFY(waitUntil(opened.shownAfter));
        // Seeded rows carry sync 1, so counting sync 0 leaves out "Bourse" in the reason case and
        // finds the dialog's own row, once.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM %1 WHERE sync = 0").arg(opened.table)).size(), 1);
    }

    // While its write runs the dialog stays, whatever Esc, "Annuler" or its window's close button
    // ask: it closes once the row is written, and what opened it shows the row.
    void dialogStaysWhileItsWriteRuns_data() { writingDialogs(); }

    void dialogStaysWhileItsWriteRuns()
    {
        QFETCH(QString, kind);
        WritingDialog opened = openWritingDialog(kind);
        QVERIFY(opened.dialog);
        // Earlier store work is let finish before the hold is taken, so what the hold keeps
        // waiting is the write that Enter starts.
        StoreHold::drain();
        auto hold = std::make_unique<StoreHold>();
        QTest::keyClick(opened.input, Qt::Key_Return);
        // Checked without a wait: the dialog must enter its saving state during the key press
        // itself, leaving no moment in which it could still be closed.
        QVERIFY(opened.dialog->isSaving());
        QTest::keyClick(opened.dialog, Qt::Key_Escape);
        QTest::mouseClick(opened.dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        // Third way of closing after Esc and the cancel button. The dialog must refuse them alike,
        // since closing now would hide the outcome of a write that is still under way.
        opened.dialog->close();
        QVERIFY(opened.dialog->isVisible());
        const QPointer<SavingDialog> shown(opened.dialog);
        hold->release();
        QVERIFY(waitUntil([&] { return !shown || !shown->isVisible(); }));
        QVERIFY(waitUntil(opened.shownAfter));
        // Waits for the expected number of messages and then compares the whole list, so an extra
        // or a repeated one fails. For the fees dialogs the number is 0 and the list must be
        // empty.
        QVERIFY(waitUntil([&] { return saidTexts().size() >= opened.said.size(); }));
        QCOMPARE(saidTexts(), opened.said);
    }

    // Takes one reduction through its whole life from the same open list, checking after each step
    // the list, the stored row where it matters, and the card behind, which must follow without
    // being reloaded by the test.
    void reductionAddedChangedAndDeleted()
    {
        addRaison(QStringLiteral("Fratrie"));
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        ReductionsDialog* list = openReductions(section, 0);
        QVERIFY(list);
        QCOMPARE(list->emptyText(), QStringLiteral("Aucune réduction enregistrée."));

        click(list, QStringLiteral("ajouterButton"));
        auto* entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        QVERIFY(entry);
        // "Bourse" was inserted after "Fratrie" and is still the one proposed, so the choice does
        // not follow the order of insertion.
        QCOMPARE(entry->raisonChoisie(), std::optional<QString>(bourse));
        QCOMPARE(entry->raisonCombo()->currentText(), QStringLiteral("Bourse"));
        QCOMPARE(entry->montantField()->text(), QString());
        // The letter and the minus sign are dropped as they are typed, so 1a,-5 leaves "1,5". The
        // comma then serves as the decimal mark and 1.5 is stored.
        QTest::keyClicks(entry->montantField()->input(), QStringLiteral("1a,-5"));
        QCOMPARE(entry->montantField()->text(), QStringLiteral("1,5"));
        click(entry, QStringLiteral("enregistrerButton"));
        QVERIFY(waitUntil([&] { return list->reductions().size() == 1; }));
        QCOMPARE(list->rowTexts(), QStringList{QStringLiteral("Bourse: 1.50 USD")});
        const SqlRows stored = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_reduction"));
        QCOMPARE(stored.first().real("montant"), std::optional<double>(1.5));
        QCOMPARE(stored.first().integer("sync"), std::optional<qint64>(0));
        // The list refreshes first and the section behind it in its own time, so the card needs a
        // wait of its own.
        QVERIFY(waitUntil([&] { return reloadedCardTexts(section, 0).endsWith(QStringLiteral("Réduction : 1.50 USD")); }));

        list->modifierButtons().first()->click();
        entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        QCOMPARE(entry->windowTitle(), QStringLiteral("Modifier la réduction"));
        // The stored 1.5 comes back in the field with a point and without a padded zero, unlike
        // "1.50" in the row of the list.
        QCOMPARE(entry->montantField()->text(), QStringLiteral("1.5"));
        // More than the fee's cost of 100 is accepted. The amount due then stops at 0 and the fee
        // becomes complete with nothing paid.
        entry->montantField()->setText(QStringLiteral("150"));
        click(entry, QStringLiteral("enregistrerButton"));
        QVERIFY(waitUntil([&] { return list->rowTexts() == QStringList{QStringLiteral("Bourse: 150 USD")}; }));
        QVERIFY(waitUntil([&] { return section->cards().size() == 1 && card(section, 0)->etat().complet; }));
        QCOMPARE(card(section, 0)->subtitle(), QStringLiteral("0 / 0 USD • réduction 150"));
        QCOMPARE(resumeOf(section, "USD")->valeur("Reste"), QStringLiteral("0"));

        list->supprimerButtons().first()->click();
        QDialog* confirm = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        click(confirm, QStringLiteral("confirmButton"));
        QVERIFY(waitUntil([&] { return list->reductions().isEmpty(); }));
        QCOMPARE(list->emptyText(), QStringLiteral("Aucune réduction enregistrée."));
        // Never sent: the row is gone.
        QVERIFY(StoreSql::query(QStringLiteral("SELECT * FROM dorvel_reduction")).isEmpty());
        QVERIFY(waitUntil([&] { return section->cards().size() == 1 && !card(section, 0)->etat().complet; }));
    }

    // A row with a positive sync is not removed from the store: it remains with a negative id and
    // its sync negated, here 7 to -7, while the list no longer shows it. Compare the test above,
    // where a row with sync 0 disappears.
    void deletingASentReductionLeavesATombstone()
    {
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        const QString reduction = addReduction(a, bourse, 30, 7);
        TabFraisEleve* section = showSection();
        ReductionsDialog* list = openReductions(section, 0);
        list->supprimerButtons().first()->click();
        QDialog* confirm = shownDialog(QStringLiteral("confirmDialog"));
        // Refusing the confirmation must change nothing. The short run that follows leaves time
        // for a wrong deletion to show before the list is counted.
        click(confirm, QStringLiteral("cancelButton"));
        runFor(30);
        QCOMPARE(list->reductions().size(), 1);
        list->supprimerButtons().first()->click();
        // Each press opens a new confirmation, so the pointer is fetched again and the one already
        // answered is not reused.
        confirm = shownDialog(QStringLiteral("confirmDialog"));
        click(confirm, QStringLiteral("confirmButton"));
        QVERIFY(waitUntil([&] { return list->reductions().isEmpty(); }));
        const SqlRow row = StoreSql::query(QStringLiteral("SELECT id, sync FROM dorvel_reduction WHERE uuid = ?"), {reduction}).value(0);
        // An absent row or a null id gives 0 here, which fails the comparison, so the test can't
        // pass because the row is gone.
        QVERIFY(row.integer("id").value_or(0) < 0);
        QCOMPARE(row.integer("sync"), std::optional<qint64>(-7));
    }

    // "Modifier la réduction" saved as it opened writes nothing: the row stays sent. A reduction
    // stored without a reason opens on the first one, which the save then does write.
    void untouchedSaveWritesOnlyTheOfferedReason_data()
    {
        // The expected sync tells the two cases apart: 7 stays 7 when the save has nothing to
        // write, and becomes -7 when the proposed reason fills the gap.
        QTest::addColumn<bool>("sansRaison");
        QTest::addColumn<qint64>("syncAfter");
        QTest::newRow("nothing changed") << false << qint64(7);
        QTest::newRow("no reason stored") << true << qint64(-7);
    }

    void untouchedSaveWritesOnlyTheOfferedReason()
    {
        QFETCH(bool, sansRaison);
        QFETCH(qint64, syncAfter);
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        addRaison(QStringLiteral("Fratrie"));
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        const QString reduction = addReduction(a, sansRaison ? QString() : bourse, 30, 7);
        // Sets the column to NULL explicitly, so the case does not depend on how the helper's
        // empty QString was bound. The table holds one row, so no condition is needed.
        if (sansRaison)
            StoreSql::execute(QStringLiteral("UPDATE dorvel_reduction SET raison_reduction_uuid = NULL"));
        TabFraisEleve* section = showSection();
        ReductionsDialog* list = openReductions(section, 0);
        list->modifierButtons().first()->click();
        // Held in a QPointer because a successful save closes the dialog and may destroy it while
        // the wait below is still asking about it.
        const QPointer<ReductionDialog> entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        QVERIFY(entry);
        QCOMPARE(entry->raisonCombo()->currentText(), QStringLiteral("Bourse"));
        click(entry, QStringLiteral("enregistrerButton"));
        QVERIFY(waitUntil([&] { return (!entry || !entry->isVisible()) && !section->isLoading(); }));
        const SqlRow stored =
            StoreSql::query(QStringLiteral("SELECT raison_reduction_uuid, montant, sync FROM dorvel_reduction WHERE uuid = ?"),
                            {reduction})
                .value(0);
        QCOMPARE(stored.integer("sync"), std::optional<qint64>(syncAfter));
        // Both cases end with "Bourse": in one it was already stored, in the other it is the first
        // reason, proposed on opening and then saved.
        QCOMPARE(stored.text("raison_reduction_uuid"), std::optional<QString>(bourse));
        QCOMPARE(stored.real("montant"), std::optional<double>(30));
        QVERIFY(waitUntil([&] { return list->rowTexts() == QStringList{QStringLiteral("Bourse: 30 USD")}; }));
    }

    // A reduction deleted while its dialog is open (a pull brought its deletion) is said to be
    // gone, whether the section read the store again before the save or the save finds it out:
    // nothing is written or recreated, and the dialog does not close as if it were saved.
    void reductionGoneMeanwhileIsSaidSo_data()
    {
        QTest::addColumn<bool>("reluAvant");
        QTest::newRow("read again before the save") << true;
        QTest::newRow("found out by the save") << false;
    }

    void reductionGoneMeanwhileIsSaidSo()
    {
        QFETCH(bool, reluAvant);
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        const QString reduction = addReduction(a, bourse, 30, 7);
        TabFraisEleve* section = showSection();
        ReductionsDialog* list = openReductions(section, 0);
        list->modifierButtons().first()->click();
        const QPointer<ReductionDialog> entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        QVERIFY(entry);
        QCOMPARE(entry->supprimeeText(), std::optional<QString>());
        // Replaces the 30 by typing, so the dialog holds a real change to save; the 45 must still
        // be in the field at the end.
        QLineEdit* montant = entry->montantField()->input();
        montant->selectAll();
        QTest::keyClicks(montant, QStringLiteral("45"));
        // Deletes the row in the store alone. The section and the dialog still hold what they read
        // before.
        StoreSql::execute(QStringLiteral("DELETE FROM dorvel_reduction WHERE uuid = ?"), {reduction});
        if (reluAvant) {
            // Makes the section read again while the dialog is open, so the notice must appear
            // before the press. In the other case the dialog still believes in its row, and the
            // save is what discovers the loss.
            auto lecture = section->_charger();
            QVERIFY(waitUntil([&] { return entry->supprimeeText().has_value(); }));
        }
        auto* enregistrer = entry->findChild<QPushButton*>(QStringLiteral("enregistrerButton"));
        QTest::mouseClick(enregistrer, Qt::LeftButton);
        // Still open, not closed as if saved, and saying why.
        QVERIFY(waitUntil([&] { return list->reductions().isEmpty() && !section->isLoading(); }));
        QVERIFY(entry && entry->isVisible());
        QVERIFY(waitUntil([&] { return entry->supprimeeText().has_value(); }));
        QCOMPARE(*entry->supprimeeText(), ReductionDialog::kSupprimee);
        // With its row gone the dialog can't succeed, so the save button stays disabled and
        // cancelling is the way out.
        QVERIFY(!enregistrer->isEnabled());
        QCOMPARE(entry->montantField()->text(), QStringLiteral("45"));
        QCOMPARE(list->emptyText(), QStringLiteral("Aucune réduction enregistrée."));
        QVERIFY(StoreSql::query(QStringLiteral("SELECT * FROM dorvel_reduction")).isEmpty());
        QVERIFY(waitUntil([&] { return section->cards().size() == 1 && !card(section, 0)->etat().complet; }));
        click(entry, QStringLiteral("cancelButton"));
        QVERIFY(waitUntil([&] { return !entry || !entry->isVisible(); }));
    }

    // A new reason takes a capital at the start of each sentence as it is typed, as fee names do.
    void newReasonIsCapitalisedAsTyped()
    {
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        ReductionsDialog* list = openReductions(section, 0);
        click(list, QStringLiteral("ajouterButton"));
        auto* entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        QVERIFY(entry);
        click(entry, QStringLiteral("ajouterRaisonButton"));
        auto* raison = shownDialog<RaisonDialog>(QStringLiteral("raisonDialog"));
        QVERIFY(raison);
        // Typed key by key, because the capitals are put in as the characters arrive. They are
        // expected at the start and after a full stop or an exclamation mark followed by a space.
        QTest::keyClicks(raison->nomField()->input(), QStringLiteral("enfant du personnel. deux soeurs! jumelles"));
        QCOMPARE(raison->nomField()->text(), QStringLiteral("Enfant du personnel. Deux soeurs! Jumelles"));
        click(raison, QStringLiteral("ajouterButton"));
        // The new reason becomes the chosen one in the dialog underneath. The store had none
        // before, so a value here can come from nowhere else.
        QVERIFY(waitUntil([&] { return entry->raisonChoisie().has_value(); }));
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT nom FROM dorvel_raison_reduction")).first().textOr("nom"),
                 QStringLiteral("Enfant du personnel. Deux soeurs! Jumelles"));
        entry->reject();
        list->reject();
    }

    // Goes through both checks of the reduction dialog in their order, with a detour to create the
    // missing reason. The store starts without a reason, so the dialog opens with none chosen.
    void reasonIsRequiredAndCanBeAddedOnTheWay()
    {
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        ReductionsDialog* list = openReductions(section, 0);
        click(list, QStringLiteral("ajouterButton"));
        auto* entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        // Left invalid on purpose: the first press must speak of the reason alone, and this same
        // text brings the amount message at the end.
        entry->montantField()->setText(QStringLiteral("abc"));
        click(entry, QStringLiteral("enregistrerButton"));
        runFor(20);
        QCOMPARE(entry->raisonError(), std::optional<QString>(QStringLiteral("Veuillez sélectionner une raison.")));
        // The reason is tested first: no amount message yet.
        QCOMPARE(entry->montantField()->errorText(), std::optional<QString>());

        click(entry, QStringLiteral("ajouterRaisonButton"));
        auto* raison = shownDialog<RaisonDialog>(QStringLiteral("raisonDialog"));
        QVERIFY(raison);
        // Spaces alone count as no name; the check works on the trimmed text, and the trimmed text
        // is also what gets stored.
        raison->nomField()->setText(QStringLiteral("   "));
        click(raison, QStringLiteral("ajouterButton"));
        runFor(20);
        QCOMPARE(raison->nomField()->errorText(), std::optional<QString>(QStringLiteral("Veuillez saisir une raison.")));
        raison->nomField()->setText(QStringLiteral("  Orphelin "));
        QCOMPARE(raison->nomField()->errorText(), std::optional<QString>());
        click(raison, QStringLiteral("ajouterButton"));
        QVERIFY(waitUntil([&] { return entry->raisonChoisie().has_value(); }));
        QCOMPARE(entry->raisonCombo()->currentText(), QStringLiteral("Orphelin"));
        QCOMPARE(entry->raisonError(), std::optional<QString>());
        // The section's own list has the new reason too, so it is not known merely to the dialog
        // that asked for it.
        QCOMPARE(section->raisons().size(), 1);
        const SqlRow stored = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_raison_reduction")).value(0);
        QCOMPARE(stored.textOr("nom"), QStringLiteral("Orphelin"));
        QCOMPARE(stored.textOr("ecole_uuid"), kEcole);

        // With a reason now chosen, the same press gets as far as the amount, which is still
        // "abc", and no reduction is written.
        click(entry, QStringLiteral("enregistrerButton"));
        runFor(20);
        QCOMPARE(entry->montantField()->errorText(), std::optional<QString>(QStringLiteral("Veuillez saisir un montant valide.")));
        QVERIFY(StoreSql::query(QStringLiteral("SELECT * FROM dorvel_reduction")).isEmpty());
    }

    // Replaces the preview by a recorder, so that the data handed to the receipt can be checked
    // field by field without producing a document.
    void receiptPreviewGetsTheSchoolTheYearAndTheFeesRows()
    {
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_ecole (uuid, id, sync, nom, sigle, adresse) "
                                         "VALUES (?, 1, 1, 'Athénée', 'ATH', 'Av. 1')"),
                          {kEcole});
        // Two years are stored, the other one first, so the label is right only if the year is
        // found by the student's own year id and not taken from the first row.
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_annee_scolaire (uuid, id, sync, ecole_uuid, annee) VALUES "
                                         "('an-0', 1, 1, ?, '2023-2024'), (?, 2, 1, ?, '2024-2025')"),
                          {kEcole, kAnnee, kEcole});
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addReduction(a, bourse, 30);
        addPaiement(a, 50, QStringLiteral("2025-01-10"));
        addPaiement(a, 20, QStringLiteral("2025-02-10"));
        // Empty until the opener runs, which gives the test something to wait for: the receipt's
        // reads are asynchronous.
        std::optional<RecuPaiementPdf::Entree> opened;
        TabFraisEleve::setOuvreurApercu([&opened](QWidget*, RecuPaiementPdf::Entree recu) -> QCoro::Task<void> {
            opened = std::move(recu);
            co_return;
        });
        TabFraisEleve* section = showSection();
        card(section, 0)->setExpanded(true);
        // The last line is the oldest payment, 50 from January. It is the one passed as
        // `paiement`, while `paiements` holds both.
        card(section, 0)->paiementButtons().last()->click();
        QVERIFY(waitUntil([&] { return opened.has_value(); }));
        QCOMPARE(opened->anneeLabel, QStringLiteral("2024-2025"));
        QVERIFY(opened->ecole);
        QCOMPARE(opened->ecole->textOr("sigle"), QStringLiteral("ATH"));
        QCOMPARE(opened->paiement.real("montant"), std::optional<double>(50));
        QCOMPARE(opened->monnaie, QStringLiteral("USD"));
        // The receipt gets the fee's reduction and its whole list of payments, because its net
        // amount and remainder are worked out from them.
        QCOMPARE(opened->reductions.size(), 1);
        QCOMPARE(opened->paiements.size(), 2);
        QCOMPARE(opened->eleve.uuid, std::optional<QString>(kEleve));
    }

    // The payment line opens the ticket's print preview with what remains after every payment.
    void receiptOpensTheTicketPreview()
    {
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_ecole (uuid, id, sync, nom, sigle, adresse) "
                                         "VALUES (?, 1, 1, 'Athénée Royal', 'ATH', 'Av. 1')"),
                          {kEcole});
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_annee_scolaire (uuid, id, sync, ecole_uuid, annee) "
                                         "VALUES (?, 1, 1, ?, '2024-2025')"),
                          {kAnnee, kEcole});
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Minerval"), 100, QStringLiteral("USD"));
        addReduction(a, bourse, 30);
        addPaiement(a, 50, QStringLiteral("2025-01-10"));
        addPaiement(a, 20, QStringLiteral("2025-02-10"));
        TabFraisEleve* section = showSection();
        card(section, 0)->setExpanded(true);
        // Opens the receipt of the first payment, 50. Its own amount is printed, but the remainder
        // also counts the 20 paid later.
        card(section, 0)->paiementButtons().last()->click();
        QDialog* dialog = shownDialog(QStringLiteral("printPreviewDialog"));
        QVERIFY(dialog);
        auto* preview = dialog->findChild<PrintPreview*>();
        QVERIFY(preview);
        QVERIFY(waitUntil([&] { return !preview->isLoading(); }));
        const QByteArray pdf = preview->documentBytes();
        // Sizes are in PDF points, 72 to the inch: 226.77 x 595.28 is 80 x 210 mm, on a single
        // page.
        QCOMPARE(PdfTools::pageSizes(pdf), QStringList{QStringLiteral("226.77 x 595.28")});
        const QStringList lines = PdfTools::lines(pdf);
        QVERIFY2(lines.contains(QStringLiteral("Année 2024-2025")), qPrintable(lines.join('\n')));
        // The 48 pt label column wraps "Montant payé" onto two lines.
        QVERIFY(lines.contains(QStringLiteral("Montant 50 USD")));
        // 100 less the reduction of 30 gives 70 net, and 50 + 20 = 70 paid leaves 0.
        QVERIFY(lines.contains(QStringLiteral("Net à payer 70 USD")));
        QVERIFY(lines.contains(QStringLiteral("Reste 0 USD")));
        dialog->findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("printPreviewDialog")); }));
    }

    // Neither the school nor the year is in the store. The receipt still opens, with an empty
    // label and no school row, instead of stopping on the missing data.
    void receiptWithoutMatchingYearHasAnEmptyLabel()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addPaiement(a, 50);
        std::optional<RecuPaiementPdf::Entree> opened;
        TabFraisEleve::setOuvreurApercu([&opened](QWidget*, RecuPaiementPdf::Entree recu) -> QCoro::Task<void> {
            opened = std::move(recu);
            co_return;
        });
        TabFraisEleve* section = showSection();
        card(section, 0)->setExpanded(true);
        card(section, 0)->paiementButtons().first()->click();
        QVERIFY(waitUntil([&] { return opened.has_value(); }));
        QCOMPARE(opened->anneeLabel, QString());
        QVERIFY(!opened->ecole);
    }

    // A year that is absent gives an empty label, but a read that fails must stop the receipt: the
    // error is reported and the opener is not called.
    void failingReceiptReadsShowTheError()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        addPaiement(a, 50);
        bool opened = false;
        TabFraisEleve::setOuvreurApercu([&opened](QWidget*, RecuPaiementPdf::Entree) -> QCoro::Task<void> {
            opened = true;
            co_return;
        });
        TabFraisEleve* section = showSection();
        // Dropped after the section has loaded, so the failure belongs to the reads that the
        // receipt makes when its line is pressed.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_annee_scolaire"));
        card(section, 0)->setExpanded(true);
        card(section, 0)->paiementButtons().first()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Impossible d'ouvrir le reçu : ")));
        QVERIFY(!opened);
    }

    // Drags the list by hand in two steps, the first too short to count. The reload is recognised
    // by a payment that was inserted after the first read and so was not on screen.
    void pullingTheListDownReloadsIt()
    {
        const QString a = addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        TabFraisEleve* section = showSection();
        card(section, 0)->setExpanded(true);
        addPaiement(a, 30);
        QWidget* viewport = section->findChild<QScrollArea*>(QStringLiteral("fraisList"))->viewport();
        const QPointF start(100, 20);
        // Sends events straight to the viewport, with the position in local and in global
        // coordinates. For a move, Qt expects NoButton as the cause and the held button in the
        // last mask.
        const auto send = [viewport](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // 40 pixels are not enough: the short run would let a reload finish, and the amount paid
        // must still read 0.
        send(QEvent::MouseMove, start + QPointF(0, 40), Qt::NoButton, Qt::LeftButton);
        runFor(30);
        QCOMPARE(resumeOf(section, "USD")->valeur("Payé"), QStringLiteral("0"));
        // 90 pixels from the start set off the reload while the button is still down; no release
        // is sent.
        send(QEvent::MouseMove, start + QPointF(0, 90), Qt::NoButton, Qt::LeftButton);
        // The summary row is tested before it is read, because the condition is also evaluated
        // while the list is being rebuilt.
        QVERIFY(waitUntil([&] { return !section->isLoading() && resumeOf(section, "USD")
                                           && resumeOf(section, "USD")->valeur("Payé") == QStringLiteral("30"); }));
        // Cards come back collapsed after a reload.
        QVERIFY(!card(section, 0)->isExpanded());
    }

    // Shows the whole record without choosing its fees section. The fees must load all the same,
    // so they are ready when the user turns to them.
    void recordStartsLoadingItsFeesAtOnce()
    {
        addFrais(QStringLiteral("Frais A"), 100, QStringLiteral("USD"));
        auto* page = new EleveDetailPage(eleveItem(), true, [] {}, []() -> QCoro::Task<> { co_return; });
        showRoot(root, page, {900, 800}, messages);
        QVERIFY(waitUntil([&] { return !page->tabFrais()->isLoading(); }));
        QCOMPARE(page->tabFrais()->cards().size(), 1);
    }

    // With DORVEL_SCREENSHOTS set to a folder, the section is saved there narrow and wide.
    void screenshots_data()
    {
        Screenshots::addWidths({{"narrow", 420}, {"wide", 1200}});
    }

    void screenshots()
    {
        QFETCH(int, width);
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        const QString bourse = addRaison(QStringLiteral("Bourse"));
        const QString a = addFrais(QStringLiteral("Minerval"), 100, QStringLiteral("USD"));
        const QString b = addFrais(QStringLiteral("Frais de bâtiment"), 25000, QStringLiteral("CDF"));
        addFrais(QStringLiteral("Uniforme"), std::nullopt, QVariant());
        // Leaves Minerval with 100 - 30 - 50 = 20 to pay, while the other fee with a cost is paid
        // in full. The pictures then show an open fee, a complete one and one without sums.
        addReduction(a, bourse, 30);
        addPaiement(a, 50, QStringLiteral("2025-01-10"), QStringLiteral("Versement en espèces"));
        addPaiement(b, 25000, QStringLiteral("2025-02-10"));
        auto* page = new EleveDetailPage(eleveItem(), true, [] {}, []() -> QCoro::Task<> { co_return; });
        showRoot(root, page, {width, 800}, messages);
        QVERIFY(waitUntil([&] { return !page->tabFrais()->isLoading(); }));
        page->setSectionActive(EleveDetailPage::paiements);
        // Index 1 is Minerval when the fees are listed by name: Frais de bâtiment, Minerval,
        // Uniforme. It has to be a fee that is still open, since the payment dialog is opened from
        // it just below.
        page->tabFrais()->cards().at(1)->setExpanded(true);
        // Lets layout and painting settle, so the picture is not taken halfway. The width goes
        // into the file name, as in frais_420.png, which keeps the two runs apart.
        runFor(80);
        root->grab().save(QStringLiteral("%1/frais_%2.png").arg(folder).arg(width));
        PaiementDialog* paiement = openPaiement(page->tabFrais(), 1);
        QVERIFY(paiement);
        runFor(50);
        paiement->grab().save(QStringLiteral("%1/frais_%2_paiement.png").arg(folder).arg(width));
        // Closed before the next dialog opens, so each picture shows a single state and the card
        // behind can be used again.
        paiement->reject();
        ReductionsDialog* list = openReductions(page->tabFrais(), 1);
        QVERIFY(list);
        runFor(50);
        list->grab().save(QStringLiteral("%1/frais_%2_reductions.png").arg(folder).arg(width));
        click(list, QStringLiteral("ajouterButton"));
        auto* entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        runFor(50);
        entry->grab().save(QStringLiteral("%1/frais_%2_reduction.png").arg(folder).arg(width));
        entry->reject();
        list->reject();
        runFor(50);
        // Expanded again before its payment line is pressed, because the card may have been folded
        // since by a reload.
        page->tabFrais()->cards().at(1)->setExpanded(true);
        page->tabFrais()->cards().at(1)->paiementButtons().first()->click();
        QDialog* preview = shownDialog(QStringLiteral("printPreviewDialog"));
        QVERIFY(preview);
        auto* ticket = preview->findChild<PrintPreview*>();
        // The ticket is produced after its dialog appears, so the picture waits for the document
        // and then for it to be drawn.
        QVERIFY(waitUntil([&] { return !ticket->isLoading(); }));
        runFor(200);
        preview->grab().save(QStringLiteral("%1/frais_%2_recu.png").arg(folder).arg(width));
        preview->reject();
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestTabFraisEleve)
#include "test_tab_frais_eleve.moc"
