/*
 * Generates payment receipts as PDF and checks them through the text, fonts and page sizes that
 * PdfTools reads back. The helpers build one complete Entree, which a test alters before passing
 * it through generer; other cases call the file name, year label and page format functions
 * directly. The last two tests open the preview dialog over a real window and drive it through the
 * event loop. A fresh TestEnvironment surrounds each test, and cleanup also clears the static
 * hooks of PrintPreview, so one test's printer check or file chooser does not reach the next.
 */
#include "main/ui_wait.h"
#include "pages/student/recu_paiement_pdf.h"
#include "platform/core/clock.h"
#include "platform/core/pdf_writer.h"
#include "platform/ui/print_preview.h"
#include "support/pdf_tools.h"
#include "support/test_environment.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

namespace {

// The receipt number shows only the first eight characters, 3f2a9c1e, while the file name carries
// the whole value.
const QString kUuid = QStringLiteral("3f2a9c1e-7b44-4c1d-9a0e-5d6f7a8b9c0d");

// The blanks around the name, abbreviation and address are deliberate: the expected ticket lines
// have none, so the comparison also proves the trimming. The motto in devise is expected nowhere
// on the ticket.
SqlRow ecole()
{
    return SqlRow{{"uuid", "e-1"}, {"nom", "  Complexe scolaire Élikia  "}, {"sigle", " CSE "},
                  {"devise", "Savoir et être"}, {"adresse", " Av. de la Paix 12, Gombe "}};
}

EleveItem eleve()
{
    EleveItem e;
    e.nom = QStringLiteral("Mbuyi");
    e.postnom = QStringLiteral("Kalonji");
    e.prenom = QStringLiteral("Hélène");
    e.classeNom = QStringLiteral("1ère année");
    e.salleNom = QStringLiteral("Salle B");
    e.matriculeEpst = QStringLiteral("EP-2024-0042");
    e.uuid = QStringLiteral("el-1");
    e.ecoleUuid = QStringLiteral("e-1");
    e.anneeUuid = QStringLiteral("a-1");
    return e;
}

// The uuid is a QVariant so that a test can pass a null one as well as an empty string, two cases
// that give different file names. The frais_uuid is the same f-1 that the fee and the reduction
// carry.
SqlRow paiement(const QVariant& uuid, double montant, const QString& date = QStringLiteral("2025-03-05"),
                const QVariant& observation = QVariant())
{
    return SqlRow{{"uuid", uuid}, {"frais_uuid", "f-1"}, {"montant", montant}, {"date_paiement", date},
                  {"observation", observation}};
}

SqlRow reduction(double montant)
{
    return SqlRow{{"uuid", "r-1"}, {"frais_uuid", "f-1"}, {"raison_nom", "Bourse"}, {"montant", montant}};
}

// A fee of 100 USD with a reduction of 30 and payments of 50 and 20; the receipt is the one of 50.
RecuPaiementPdf::Entree complete()
{
    // The same row serves as the payment being printed and as a member of the loaded payments. It
    // must count once in the remainder: 100 - 30 - 50 - 20 = 0.
    const SqlRow premier = paiement(kUuid, 50, QStringLiteral("2025-03-05"), QStringLiteral("  Première tranche "));
    return RecuPaiementPdf::Entree{QStringLiteral("2024-2025"),
                                   ecole(),
                                   eleve(),
                                   SqlRow{{"uuid", "f-1"}, {"nom", "Minerval"}, {"cout", 100.0}},
                                   premier,
                                   QStringLiteral("USD"),
                                   {reduction(30)},
                                   {premier, paiement(QStringLiteral("p-2"), 20)}};
}

// Unpacks the Entree into the separate arguments of the real function and waits for its task, so
// the tests can treat generation as a plain call. The argument order here must follow that
// function's signature.
QByteArray generer(const RecuPaiementPdf::Entree& e)
{
    return await(RecuPaiementPdf::generer(e.anneeLabel, e.ecole, e.eleve, e.frais, e.paiement, e.monnaie, e.reductions,
                                          e.paiements));
}

// A separator on the ticket reads back as exactly 32 hyphens, so a change of its length breaks the
// line comparisons.
QString dashes()
{
    return QString(32, QLatin1Char('-'));
}

// Returns the first visible dialog among the top-level widgets, or null while there is none. The
// null result lets waitUntil poll it until the preview has opened.
QDialog* shownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestRecuPaiementPdf : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;

    // Writes a picture for a human to look at, only when DORVEL_SCREENSHOTS names a folder; it
    // asserts nothing, so a normal run is unaffected.
    void lookAt(const QByteArray& pdf, const QString& name)
    {
        if (!qEnvironmentVariableIsSet("DORVEL_SCREENSHOTS"))
            return;
        PdfTools::renderPng(pdf, qEnvironmentVariable("DORVEL_SCREENSHOTS"), name, 200);
    }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup()
    {
        // Both hooks are static and outlive the test that set them. The file chooser holds a
        // reference to a local variable of its test, so it must not stay installed after that test
        // returns.
        PrintPreview::setSaveFileChooser({});
        PrintPreview::setPrinterCheck({});
        env.reset();
    }

    void ticketIsOneNarrowPageInTheStandardFonts()
    {
        const QByteArray pdf = generer(complete());
        lookAt(pdf, QStringLiteral("recu-complet"));
        QCOMPARE(PdfTools::pageCount(pdf), 1);
        // The sizes are in points, 72 to the inch: 80 mm is 80 / 25.4 * 72 = 226.77 and 210 mm is
        // 595.28.
        QCOMPARE(PdfTools::pageSizes(pdf), QStringList{QStringLiteral("226.77 x 595.28")});
        QStringList fonts = PdfTools::fonts(pdf);
        // Sorted because only the set of fonts matters, not the order in which they are found in
        // the file.
        fonts.sort();
        QCOMPARE(fonts, (QStringList{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")}));
    }

    void ticketWritesEveryLineInOrderWithItsAccents()
    {
        // The whole list is compared, so an extra, missing or moved line fails too. The net amount
        // is 100 - 30 = 70, and the two payments of 50 and 20 bring the remainder to 0.
        const QStringList expected{
            QStringLiteral("Complexe scolaire Élikia"),
            QStringLiteral("CSE"),
            QStringLiteral("Av. de la Paix 12, Gombe"),
            dashes(),
            QStringLiteral("REÇU DE PAIEMENT"),
            QStringLiteral("Reçu #3f2a9c1e"),
            QStringLiteral("Date 05/03/2025"),
            dashes(),
            QStringLiteral("ÉLÈVE"),
            QStringLiteral("Nom Mbuyi Kalonji Hélène"),
            QStringLiteral("Année 2024-2025"),
            QStringLiteral("Classe 1ère année"),
            QStringLiteral("Salle Salle B"),
            QStringLiteral("Matricule EP-2024-0042"),
            dashes(),
            QStringLiteral("PAIEMENT"),
            QStringLiteral("Frais Minerval"),
            QStringLiteral("Total frais 100 USD"),
            QStringLiteral("Réduction 30 USD"),
            QStringLiteral("Net à payer 70 USD"),
            // the bold label is wider than its 48 pt column and wraps
            QStringLiteral("Montant 50 USD"),
            QStringLiteral("payé"),
            QStringLiteral("Reste 0 USD"),
            QStringLiteral("Obs. Première tranche"),
            dashes(),
            QStringLiteral("Merci pour votre paiement"),
            QStringLiteral("Document généré par Dorvel"),
        };
        QCOMPARE(PdfTools::lines(generer(complete())), expected);
    }

    // A label that nearly fills its column still stands apart from its value.
    void labelsStandApartFromTheirValues_data()
    {
        // The label column holds only the last word of each label, because the page is searched
        // word by word: "Net à payer" is found as "payer" followed by "70".
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("Net à payer") << "payer" << "70";
        QTest::newRow("Total frais") << "frais" << "100";
        QTest::newRow("Réduction") << "Réduction" << "30";
        QTest::newRow("Matricule") << "Matricule" << "EP-2024-0042";
    }

    void labelsStandApartFromTheirValues()
    {
        QFETCH(QString, label);
        QFETCH(QString, value);
        const QList<PdfTools::Word> words = PdfTools::words(generer(complete()));
        int at = -1;
        // Stops at the first place where the label is directly followed by its value. Matching the
        // pair avoids stopping at the same word elsewhere, and the bound i + 1 keeps the
        // look-ahead inside the list.
        for (int i = 0; i + 1 < words.size() && at < 0; ++i)
            if (words[i].text == label && words[i + 1].text == value)
                at = i;
        QVERIFY2(at >= 0, qPrintable(label));
        // Measures the empty space from the right edge of the label to the left edge of the value;
        // a negative result would mean that they overlap.
        const double gap = words[at + 1].box.left() - words[at].box.right();
        QVERIFY2(gap >= 8, qPrintable(QString::number(gap)));
    }

    void ticketWithoutSchoolYearRoomOrCost()
    {
        RecuPaiementPdf::Entree e = complete();
        // Without a school the heading falls back to the single line ÉCOLE, and the separator
        // follows at once because there is no abbreviation or address to print.
        e.ecole.reset();
        e.anneeLabel.clear();
        e.eleve.salleNom = QString();
        e.eleve.matriculeEpst.reset();
        // A null cost is not a cost of zero: the total and the remainder disappear instead of
        // being printed as 0.
        e.frais = SqlRow{{"uuid", "f-1"}, {"nom", "Tenue"}, {"cout", QVariant()}};
        e.reductions.clear();
        // The empty date must print as "--", and 12.5 must print with two decimals as 12.50.
        e.paiement = paiement(kUuid, 12.5, QString());
        const QStringList lines = PdfTools::lines(generer(e));
        QCOMPARE(lines.first(), QStringLiteral("ÉCOLE"));
        QCOMPARE(lines.at(1), dashes());
        QVERIFY(lines.contains(QStringLiteral("Date --")));
        const int block = lines.indexOf(QStringLiteral("PAIEMENT"));
        // These four lines followed directly by the separator prove that nothing else was printed
        // in the payment block.
        QCOMPARE(lines.mid(block, 4), (QStringList{QStringLiteral("PAIEMENT"), QStringLiteral("Frais Tenue"),
                                                   QStringLiteral("Montant 12.50 USD"), QStringLiteral("payé")}));
        QCOMPARE(lines.at(block + 4), dashes());
        // The blank added to each label limits the search to a label followed by its value on the
        // same line.
        for (const QString& absent : {QStringLiteral("Année"), QStringLiteral("Salle"), QStringLiteral("Matricule"),
                                      QStringLiteral("Total frais"), QStringLiteral("Reste"), QStringLiteral("Obs.")})
            QVERIFY2(!lines.join(QLatin1Char('\n')).contains(absent + QLatin1Char(' ')), qPrintable(absent));
    }

    void remainingAmountCountsEveryLoadedPaymentInCents_data()
    {
        QTest::addColumn<double>("cout");
        QTest::addColumn<QList<double>>("paiements");
        QTest::addColumn<double>("reduit");
        QTest::addColumn<QString>("reste");
        QTest::addColumn<QString>("paye");
        // The reduction comes off before the payment: 100 - 30 - 50 = 20.
        QTest::newRow("only the first payment loaded") << 100.0 << QList<double>{50} << 30.0 << "Reste 20 USD"
                                                      << "Montant 50 USD";
        // These tenths have no exact binary form, and summed as doubles they fall just short of
        // 10. Counted in cents they are 820 + 170 + 10 = 1000, which leaves exactly 0.
        QTest::newRow("tenths that add up to the cost") << 10.0 << QList<double>{8.2, 1.7, 0.1} << 0.0 << "Reste 0 USD"
                                                       << "Montant 8.20 USD";
        // 10 - 15 would be -5; the remainder stops at 0 while the amount paid is still printed in
        // full.
        QTest::newRow("overpaid") << 10.0 << QList<double>{15} << 0.0 << "Reste 0 USD" << "Montant 15 USD";
        // The reduction alone already takes the fee to -20, so the remainder must be held at 0
        // here as well.
        QTest::newRow("reduced beyond the cost") << 100.0 << QList<double>{13.49} << 120.0 << "Reste 0 USD"
                                                << "Montant 13.49 USD";
        // Whole amounts print without decimals, others with two: 100 - 60.5 gives 39.50, not 39.5.
        QTest::newRow("cents are shown") << 100.0 << QList<double>{60.5} << 0.0 << "Reste 39.50 USD"
                                        << "Montant 60.50 USD";
    }

    void remainingAmountCountsEveryLoadedPaymentInCents()
    {
        QFETCH(double, cout);
        QFETCH(QList<double>, paiements);
        QFETCH(double, reduit);
        QFETCH(QString, reste);
        QFETCH(QString, paye);
        RecuPaiementPdf::Entree e = complete();
        e.frais = SqlRow{{"uuid", "f-1"}, {"nom", "Minerval"}, {"cout", cout}};
        // A reduction of zero stands for no reduction row at all, not for a row with the amount 0.
        e.reductions = reduit > 0 ? SqlRows{reduction(reduit)} : SqlRows{};
        e.paiements.clear();
        for (int i = 0; i < paiements.size(); ++i)
            e.paiements << paiement(QStringLiteral("p-%1").arg(i), paiements[i]);
        // The receipt is for the first payment, and the others only lower the remainder. The list
        // must not be empty, so every data row has at least one payment.
        e.paiement = e.paiements.first();
        const QStringList lines = PdfTools::lines(generer(e));
        QVERIFY2(lines.contains(reste), qPrintable(lines.join(QLatin1Char('|'))));
        const int montant = lines.indexOf(paye);
        // The label wraps after "Montant", so the value sits on the first line and "payé" on the
        // next. The test on the index comes first because indexOf gives -1 when the amount is
        // absent.
        QVERIFY2(montant > 0 && lines.at(montant + 1) == QStringLiteral("payé"), qPrintable(lines.join(QLatin1Char('|'))));
    }

    void paymentWithoutUuidIsNumberedByTheTime()
    {
        // The clock is fixed because the fallback receipt number is the current time in
        // milliseconds, which could not be predicted otherwise.
        env->fixClock(QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC));
        RecuPaiementPdf::Entree e = complete();
        e.paiement = paiement(QVariant(), 50);
        const QString ms = QString::number(QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
        QVERIFY(PdfTools::lines(generer(e)).contains(QStringLiteral("Reçu #") + ms));
        QCOMPARE(RecuPaiementPdf::nomFichier(e.paiement), QStringLiteral("recu-paiement.pdf"));
        // An empty uuid gets the same time-based number as a null one, but not the same file name:
        // null gives recu-paiement.pdf, while empty leaves nothing between the dash and the
        // extension.
        e.paiement = paiement(QString(), 50);
        QVERIFY(PdfTools::lines(generer(e)).contains(QStringLiteral("Reçu #") + ms));
        QCOMPARE(RecuPaiementPdf::nomFichier(e.paiement), QStringLiteral("recu-.pdf"));
        QCOMPARE(RecuPaiementPdf::nomFichier(complete().paiement), QStringLiteral("recu-") + kUuid + QStringLiteral(".pdf"));
    }

    void longValuesWrapInsideTheirColumn()
    {
        RecuPaiementPdf::Entree e = complete();
        e.paiement = paiement(kUuid, 50, QStringLiteral("2025-03-05"),
                              QStringLiteral("Versement remis par l’oncle de l’élève au secrétariat, reçu contre signature"));
        const QByteArray pdf = generer(e);
        QCOMPARE(PdfTools::pageCount(pdf), 1);
        const QStringList lines = PdfTools::lines(pdf);
        // A search by regular expression in a QStringList must match the entire line, hence the
        // trailing part that takes in whatever follows the label.
        const int obs = lines.indexOf(QRegularExpression(QStringLiteral("^Obs\\. .*")));
        QVERIFY2(obs > 0, qPrintable(lines.join(QLatin1Char('|'))));
        // A separator directly after the first line would mean that the remark had not wrapped.
        QVERIFY(lines.at(obs + 1) != dashes());
        // Joining up to four lines with blanks finds the phrase even when the wrap falls between
        // two of its words.
        QVERIFY(lines.mid(obs, 4).join(QLatin1Char(' ')).contains(QStringLiteral("l’oncle de l’élève")));
    }

    void yearLabelIsTheStudentsYear()
    {
        // The wanted year is not the first row, and its uuid appears first with an empty label.
        // The lookup must therefore pass over a-2 and over the empty label to reach 2024-2025.
        const SqlRows annees{SqlRow{{"uuid", "a-2"}, {"annee", "2025-2026"}}, SqlRow{{"uuid", "a-1"}, {"annee", ""}},
                             SqlRow{{"uuid", "a-1"}, {"annee", "2024-2025"}}};
        QCOMPARE(RecuPaiementPdf::libelleAnnee(annees, QStringLiteral("a-1")), QStringLiteral("2024-2025"));
        QCOMPARE(RecuPaiementPdf::libelleAnnee(annees, QStringLiteral("a-9")), QString());
        QCOMPARE(RecuPaiementPdf::libelleAnnee(annees, std::nullopt), QString());
    }

    void ticketKeepsItsFormatWhateverTheFormatAskedFor()
    {
        // The preview hands its builder a page format; the receipt's builder must ignore it, so A4
        // and landscape A3 still give the narrow ticket.
        const PrintPreview::DocumentBuilder builder = RecuPaiementPdf::constructeur(complete());
        for (const PageFormat& format : {PageFormat::a4(), PageFormat::a3().landscape(), RecuPaiementPdf::formatRecu()}) {
            const QByteArray pdf = await(builder(format));
            QCOMPARE(PdfTools::pageSizes(pdf), QStringList{QStringLiteral("226.77 x 595.28")});
        }
        const PageFormat recu = RecuPaiementPdf::formatRecu();
        // The exact values behind the rounded page size: 80 by 210 mm, with margins of 4 mm, since
        // 4 / 25.4 * 72 = 11.3386.
        QVERIFY(qAbs(recu.width - 226.7716535433071) < 1e-9);
        QVERIFY(qAbs(recu.height - 595.2755905511812) < 1e-9);
        QVERIFY(qAbs(recu.marginLeft - 11.338582677165356) < 1e-9);
        QCOMPARE(recu.marginTop, recu.marginLeft);
        QCOMPARE(recu.marginBottom, recu.marginLeft);
    }

    void previewShowsTheTicketAndSharesItUnderItsName()
    {
        // Reporting no printer makes the outcome independent of the machine, and the print button
        // is expected to be hidden further down.
        PrintPreview::setPrinterCheck([] { return false; });
        QString asked;
        const QString target = env->path(QStringLiteral("partage.pdf"));
        // Stands in for the system's save dialog: it records the proposed name and answers at once
        // with a path inside the test environment.
        PrintPreview::setSaveFileChooser([&asked, target](QWidget*, QString name) -> QCoro::Task<std::optional<QString>> {
            asked = name;
            co_return target;
        });
        QMainWindow window;
        window.resize(1200, 800);
        window.show();
        bool closed = false;
        // The lambda is kept in a named variable because its coroutine still reads the captures
        // after it has been suspended; a temporary would be gone by then. The flag is set only
        // once ouvrirApercu has finished.
        auto opening = [&]() -> QCoro::Task<> {
            co_await RecuPaiementPdf::ouvrirApercu(&window, complete());
            closed = true;
        };
        opening();
        QVERIFY(waitUntil([] { return shownDialog() != nullptr; }));
        QDialog* dialog = shownDialog();
        auto* preview = dialog->findChild<PrintPreview*>();
        QVERIFY(preview);
        // The page count and the bytes are read only after loading, since the document is produced
        // asynchronously.
        QVERIFY(waitUntil([preview] { return !preview->isLoading(); }));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("previewTitle"))->text(), QStringLiteral("Aperçu du reçu"));
        // The height is 86 % of the window's, 688 of 800, the same share as 430 of 500 in the
        // small window test.
        QCOMPARE(dialog->size(), QSize(520, 688));
        QCOMPARE(preview->document()->pageCount(), 1);
        QCOMPARE(PdfTools::pageSizes(preview->documentBytes()), QStringList{QStringLiteral("226.77 x 595.28")});
        QVERIFY(!preview->findChild<QToolButton*>(QStringLiteral("printButton"))->isVisible());
        auto* share = preview->findChild<QToolButton*>(QStringLiteral("shareButton"));
        QVERIFY(share->isVisible() && share->isEnabled());
        if (qEnvironmentVariableIsSet("DORVEL_SCREENSHOTS")) {
            runFor(300);
            window.grab().save(qEnvironmentVariable("DORVEL_SCREENSHOTS") + QStringLiteral("/recu-fenetre.png"));
            dialog->grab().save(qEnvironmentVariable("DORVEL_SCREENSHOTS") + QStringLiteral("/recu-apercu.png"));
        }

        QTest::mouseClick(share, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return QFile::exists(target); }));
        QCOMPARE(asked, QStringLiteral("recu-") + kUuid + QStringLiteral(".pdf"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The shared file must be byte for byte the document on display.
        QCOMPARE(saved.readAll(), preview->documentBytes());

        // Closing must let the opening coroutine run to its end. Waiting for that also keeps the
        // captured locals alive for as long as it uses them.
        QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return closed; }));
    }

    void previewOnASmallWindowStaysInside()
    {
        QMainWindow window;
        window.resize(400, 500);
        window.show();
        RecuPaiementPdf::ouvrirApercu(&window, complete());
        QVERIFY(waitUntil([] { return shownDialog() != nullptr; }));
        QDialog* dialog = shownDialog();
        QCOMPARE(dialog->size(), QSize(352, 430));
        // Ends the dialog from code, then lets the event loop run briefly so that the pending work
        // can finish while the window still exists.
        dialog->reject();
        runFor(20);
    }
};

// The preview tests need widgets, so this main has to create a full application object.
QTEST_MAIN(TestRecuPaiementPdf)
#include "test_recu_paiement_pdf.moc"
