/*
 * Builds the statistics report from hand-made schools and reads the finished PDF back as text
 * lines, page by page. The row helpers feed fixture, generer turns a list of schools into PDF
 * bytes, and the tests compare headings, sums, cells and page numbers with the lines found. Since
 * a table row comes back as one line with its cells separated by blanks, long runs of numbers are
 * expected in column order. Two tests go further and open the preview dialog over a real window,
 * driving it through the event loop and the static hooks of PrintPreview.
 */
#include "main/ui_wait.h"
#include "pages/statistics/rapport_statistiques_pdf.h"
#include "platform/core/pdf_error.h"
#include "platform/core/pdf_writer.h"
#include "platform/ui/print_preview.h"
#include "support/pdf_tools.h"
#include "support/screenshots.h"
#include "support/test_environment.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

using Row = SqlRow;

// In the last two texts "|" separates classes, and in parClasse ";" separates total, boys and
// girls within a class: "12;5|20;10;10" is 12 with 5 boys, then 20 with 10 and 10. The keys are
// the names the report reads, so their spelling must stay as it is. A row counts as finished
// unless told otherwise.
Row eleves(const QVariant& annee, const QVariant& trimestre, const QVariant& niveau, qint64 total, qint64 garcons,
           qint64 filles, const QVariant& salles, const QVariant& parClasse, const QVariant& terminee = 1)
{
    return Row{{"annee_scoalire", annee}, {"trimestre", trimestre}, {"niveau_option", niveau}, {"nbre_eleve", total},
               {"nbre_eleve_garcon", garcons}, {"nbre_eleve_fille", filles}, {"nbre_salle", salles},
               {"nbre_eleve_par_classe", parClasse}, {"terminee", terminee}};
}

// The list must hold nine counts, in three groups of total, men and women: teachers,
// administrative staff, workers. A shorter list would be read past its end.
Row personnel(const QVariant& annee, const QVariant& trimestre, QList<qint64> n, const QVariant& terminee = 1)
{
    return Row{{"annee_scoalire", annee}, {"trimestre", trimestre}, {"terminee", terminee},
               {"nbre_enseignant", n[0]}, {"nbre_enseignant_homme", n[1]}, {"nbre_enseignant_femme", n[2]},
               {"nbre_administratif", n[3]}, {"nbre_administratif_h", n[4]}, {"nbre_administratif_f", n[5]},
               {"nbre_ouvrier", n[6]}, {"nbre_ouvrier_h", n[7]}, {"nbre_ouvrier_f", n[8]}};
}

// The name doubles as the uuid, so two schools in one report need different names. The position
// and the altitude are numbers, not text, so that their printed form is tested as well.
ResumeEcole ecole(const QString& nom, SqlRows statistiques, SqlRows staff)
{
    const SqlRow fiche{{"uuid", nom}, {"nom_etablissement", nom}, {"id_dinacope", "D-0042"}, {"arrete", "MINEPST/123"},
                       {"adresse_etablissement", "Av. du Lac 3"}, {"type_ecole", "Catholique (ECCATH)"},
                       {"nom_chef_etab", "Mme Nzuzi"}, {"telephone", "0990000001"}, {"latitude", -4.3217},
                       {"longitude", 15.3}, {"altitude", qint64(280)}, {"precision", 5.0}};
    return ResumeEcole{fiche, std::move(statistiques), std::move(staff), true};
}

const QString kAnnee = QStringLiteral("2025-2026");
const QString kT1 = QStringLiteral("1 er Trimestre");
// "Cycle d'Orientation" sorts before "Enseignement primaire", which is why the orientation section
// is on page 1 and the primary one on page 2.
const QString kPrimaire = QStringLiteral("Enseignement primaire");
const QString kOrientation = QStringLiteral("Cycle d'Orientation");

// Two schools in the primary section (one row NULL-finished), one row in the orientation cycle,
// a row without school year, an unfinished row that stays out and one staff section.
QList<ResumeEcole> fixture()
{
    // Several figures disagree on purpose: 55 + 44 is 99, not 100, and 30 + 31 is 61, not 60. That
    // shows which of them a sum was made from. Missing or short class texts test the filling with
    // zeros, and 777 marks a row that must not be printed.
    return {
        ecole(QStringLiteral("Lycée Bosangani"),
              {eleves(kAnnee, kT1, kPrimaire, 100, 55, 44, "3|2", "12;5|20;10;10"),
               eleves(kAnnee, kT1, kOrientation, 80, 40, 40, "2|2", "40;20;20|40;20;20"),
               eleves(QVariant(), kT1, kPrimaire, 10, 6, 4, QVariant(), QVariant()),
               eleves(kAnnee, QStringLiteral("2 ème trimestre"), kPrimaire, 777, 700, 77, "9", "9;9;9", 0)},
              {personnel(kAnnee, kT1, {30, 18, 12, 6, 4, 2, 5, 3, 2})}),
        ecole(QStringLiteral("Complexe scolaire Béthanie"),
              {eleves(kAnnee, kT1, kPrimaire, 60, 30, 31, QVariant(), "", QVariant())}, {}),
        ecole(QStringLiteral("École Oubliée"), {eleves(kAnnee, kT1, kPrimaire, 5, 5, 0, "1", "5;5;0", 0)},
              {personnel(kAnnee, kT1, {1, 1, 0, 0, 0, 0, 0, 0, 0}, 0)}),
    };
}

// Waits for the report's coroutine and returns its bytes. The default selection has no search text
// and no choice set.
QByteArray generer(const QList<ResumeEcole>& resumes, const StatistiquesSelection& selection = {})
{
    return await(RapportStatistiquesPdf::generer(resumes, selection));
}

// Pages are counted from 1, as in the printed page numbers.
QString pageText(const QByteArray& pdf, int page)
{
    return PdfTools::lines(pdf, page).join(QLatin1Char('\n'));
}

// Returns null while no dialog is visible, so it can be polled with waitUntil. It takes the first
// visible one, which is enough as long as a test opens one at a time.
QDialog* shownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Only the environment is shared; each test builds the PDF it reads, so the order of the tests
// does not matter to them.
class TestRapportStatistiquesPdf : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;

    // Renders the pages for viewing when a screenshot folder is set. No check depends on it.
    void lookAt(const QByteArray& pdf, const QString& name)
    {
        if (!Screenshots::folder().isEmpty())
            PdfTools::renderPng(pdf, Screenshots::folder(), name, 100);
    }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnvironment>(); }
    // The printer check is a static hook, so the one a test installs is taken out again before the
    // next test.
    void cleanup()
    {
        PrintPreview::setPrinterCheck({});
        env.reset();
    }

    void sectionsInOrderOnA3LandscapePagesNumberedOverTheWholeDocument()
    {
        const QByteArray pdf = generer(fixture());
        lookAt(pdf, QStringLiteral("rapport"));
        const int pages = PdfTools::pageCount(pdf);
        QCOMPARE(pages, 4);
        // 420 by 297 mm at 72 points to the inch: 420 / 25.4 × 72 is 1190.55, and 297 gives
        // 841.89.
        for (const QString& size : PdfTools::pageSizes(pdf))
            QCOMPARE(size, QStringLiteral("1190.55 x 841.89"));
        // Repeated names are dropped and the rest sorted, so neither the number of uses nor their
        // order affects the comparison.
        QStringList fonts = PdfTools::fonts(pdf);
        fonts.removeDuplicates();
        fonts.sort();
        QCOMPARE(fonts, (QStringList{QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")}));

        // Within a year the sections follow the level, the section without a year comes after the
        // dated ones, and the staff section closes the report.
        const QList<QStringList> headers{
            {"RAPPORT DES STATISTIQUES DES ÉLÈVES", "2025-2026 · 1 er Trimestre", "Niveau / option : Cycle d'Orientation"},
            {"RAPPORT DES STATISTIQUES DES ÉLÈVES", "2025-2026 · 1 er Trimestre", "Niveau / option : Enseignement primaire"},
            {"RAPPORT DES STATISTIQUES DES ÉLÈVES", "Année non définie · 1 er Trimestre",
             "Niveau / option : Enseignement primaire"},
            {"RAPPORT DES STATISTIQUES DU PERSONNEL", "2025-2026 · 1 er Trimestre", "Toutes les zones et tous les types"},
        };
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = PdfTools::lines(pdf, page);
            QCOMPARE(lines.mid(0, 3), headers[page - 1]);
            // Pupil pages have a line for the level, which puts the filter description fourth. The
            // staff page has no level, so its description is already the third line.
            if (page < 4)
                QCOMPARE(lines.at(3), QStringLiteral("Toutes les zones et tous les types"));
            // The total is that of the whole document and not of the section, so each of the four
            // pages must say 4.
            QCOMPARE(lines.last(), QStringLiteral("Page %1 / %2").arg(page).arg(pages));
        }
    }

    void figuresAndCellsOfThePrimarySection()
    {
        const QByteArray pdf = generer(fixture());
        const QStringList lines = PdfTools::lines(pdf, 2);
        const QString all = lines.join(QLatin1Char('\n'));
        // "Eleves" sums boys and girls (55 + 44 + 30 + 31), not the totals.
        QVERIFY2(lines.contains(QStringLiteral("Établissements : 2 Fiches statistiques : 2 Eleves : 160 Garcons : 85 "
                                               "Filles : 75")),
                 qPrintable(all));
        for (const QString& header : {"Établissement", "ID DINACOPE", "N° arrêté", "Régime", "Chef d'établissement",
                                      "Téléphone", "Précision", "Nombre salle", "Élèves par classe"})
            QVERIFY2(all.contains(header), qPrintable(header));
        // The class headings are printed in their short form; the next check makes sure that the
        // word cut from them is nowhere on the page.
        QVERIFY(all.contains(QStringLiteral("1 ère 2 ème 3 ème 4 ème 5 ème 6 ème")));
        QVERIFY(!all.contains(QStringLiteral("année")));
        // Béthanie sorts before Bosangani's school name: C < L.
        const int bethanie = all.indexOf(QStringLiteral("Complexe scolaire Béthanie"));
        const int bosangani = all.indexOf(QStringLiteral("Lycée Bosangani"));
        QVERIFY(bethanie > 0 && bosangani > bethanie);
        // A list search with a regular expression must match the whole line, hence the closing
        // ".*". After the position come 100 55 44, six room counts, and six groups of three. "3|2"
        // fills two rooms and leaves four zeros, and "12;5" lacks its third figure, so it prints
        // as 12 5 0.
        const QString lycee = lines.at(lines.indexOf(QRegularExpression(QStringLiteral("^Lycée Bosangani .*"))));
        QVERIFY2(lycee.endsWith(QStringLiteral("-4.3217 15.3 280 5.0 100 55 44 3 2 0 0 0 0 12 5 0 20 10 10 0 0 0 0 0 0 "
                                               "0 0 0 0 0 0")),
                 qPrintable(lycee));
        // With no room text and an empty class text, all the class columns are zero: 6 room counts
        // plus 6 × 3 pupil counts make 24.
        const QString complexe =
            lines.at(lines.indexOf(QRegularExpression(QStringLiteral("^Complexe scolaire Béthanie .*"))));
        QVERIFY2(complexe.endsWith(QStringLiteral(" 60 30 31") + QStringLiteral(" 0").repeated(6 + 18)),
                 qPrintable(complexe));
    }

    void orientationSectionHasTwoClassesAndStaffItsNineCounts()
    {
        const QByteArray pdf = generer(fixture());
        const QString orientation = pageText(pdf, 1);
        QVERIFY(orientation.contains(QStringLiteral("7 ère 8 ème")));
        // Two classes give 3 totals, 2 room counts and 2 × 3 pupil counts, eleven numbers where a
        // primary row has 27.
        QVERIFY(orientation.contains(QStringLiteral("80 40 40 2 2 40 20 20 40 20 20")));
        const QString staff = pageText(pdf, 4);
        // Only the first school counts: the second has no staff row, and the third school's is
        // unfinished.
        QVERIFY2(staff.contains(QStringLiteral("Établissements : 1")), qPrintable(staff));
        for (const QString& header : {"Enseignants", "Administratifs", "Ouvriers"})
            QVERIFY(staff.contains(header));
        QVERIFY(staff.contains(QStringLiteral("Catholique (ECCATH) Mme Nzuzi 0990000001 -4.3217 15.3 280 5.0 30 18 12 6 4 2 "
                                              "5 3 2")));
    }

    // A row marked 0 is left out, while the NULL of the second school counts as finished. "École
    // Oubliée" has only unfinished rows, so even its name must be missing; the 777 row belongs to
    // a school that is otherwise printed.
    void unfinishedRowsStayOut()
    {
        const QByteArray pdf = generer(fixture());
        QString all;
        for (int page = 1; page <= PdfTools::pageCount(pdf); ++page)
            all += pageText(pdf, page);
        QVERIFY(!all.contains(QStringLiteral("École Oubliée")));
        QVERIFY(!all.contains(QStringLiteral("2 ème trimestre")));
        QVERIFY(!all.contains(QStringLiteral("777")));
    }

    void noFinishedRowGivesOneNoticePage()
    {
        // One school has only unfinished rows and the other has none at all; together they must
        // give the notice and not an empty document.
        QList<ResumeEcole> resumes{fixture().at(2), ecole(QStringLiteral("Vide"), {}, {})};
        const QByteArray pdf = generer(resumes);
        QCOMPARE(PdfTools::pageCount(pdf), 1);
        QCOMPARE(PdfTools::pageSizes(pdf), QStringList{QStringLiteral("1190.55 x 841.89")});
        // The comparison is with the full list of lines, so the notice page has neither a heading
        // nor a page number.
        QCOMPARE(PdfTools::lines(pdf), QStringList{QStringLiteral("Aucune statistique terminée à imprimer.")});
    }

    void longSectionRepeatsPageHeaderButNotTableHeader()
    {
        QList<ResumeEcole> resumes;
        for (int i = 0; i < 120; ++i) {
            // Numbers are padded to three digits, as in "École 007", so sorting by name keeps the
            // numeric order.
            resumes << ecole(QStringLiteral("École %1").arg(i, 3, 10, QLatin1Char('0')),
                             {eleves(kAnnee, kT1, kPrimaire, 10, 5, 5, "1|1", "5;3;2")}, {});
        }
        // The selection only feeds the heading: these schools have no province, yet all 120 are
        // printed under "Kinshasa". The blanks around the search text are trimmed.
        const QByteArray pdf = generer(resumes, {QStringLiteral("  école "), QStringLiteral("Kinshasa"), {}, {}, {}, {}, {}});
        lookAt(pdf, QStringLiteral("rapport-long"));
        const int pages = PdfTools::pageCount(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        int rows = 0;
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = PdfTools::lines(pdf, page);
            QCOMPARE(lines.at(0), QStringLiteral("RAPPORT DES STATISTIQUES DES ÉLÈVES"));
            QCOMPARE(lines.at(3), QStringLiteral("École : école > Kinshasa"));
            QCOMPARE(lines.last(), QStringLiteral("Page %1 / %2").arg(page).arg(pages));
            // The column headings appear on the first page alone, while the page heading checked
            // above is on all of them.
            QCOMPARE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Nombre salle")), page == 1);
            // Names run from 000 to 119, so the two prefixes cover 100 and 20 rows. The heading
            // "École : école" matches neither.
            for (const QString& line : lines)
                rows += line.startsWith(QStringLiteral("École 0")) || line.startsWith(QStringLiteral("École 1")) ? 1 : 0;
        }
        // A row lost or printed twice at a page break would change this count.
        QCOMPARE(rows, 120);
    }

    void filterDescription_data()
    {
        QTest::addColumn<QString>("recherche");
        QTest::addColumn<QStringList>("choix");
        QTest::addColumn<QString>("description");
        // A search of blanks counts as no search. The description is then empty, and the words
        // about all zones and types seen on the report pages are not part of it.
        QTest::newRow("nothing") << "   " << QStringList{"", "", "", "", "", ""} << "";
        QTest::newRow("search and province") << " Lac " << QStringList{"Kinshasa", "", "", "", "", ""}
                                             << "École : Lac > Kinshasa";
        // Without a search text the "École :" prefix goes too, and the choices are joined in the
        // order of the selection's fields.
        QTest::newRow("every choice") << "" << QStringList{"Kinshasa", "Funa", "Kalamu 1", "Privée (EPR)", "2025-2026",
                                                           "1 er Trimestre"}
                                      << "Kinshasa > Funa > Kalamu 1 > Privée (EPR) > 2025-2026 > 1 er Trimestre";
    }

    void filterDescription()
    {
        QFETCH(QString, recherche);
        QFETCH(QStringList, choix);
        QFETCH(QString, description);
        // The data rows hold plain texts, so an empty one is turned into an unset choice here.
        auto option = [](const QString& t) { return t.isEmpty() ? std::optional<QString>() : std::optional<QString>(t); };
        const StatistiquesSelection filtres{recherche, option(choix[0]), option(choix[1]), option(choix[2]),
                                                      option(choix[3]), option(choix[4]), option(choix[5])};
        QCOMPARE(RapportStatistiquesPdf::descriptionFiltres(filtres), description);
    }

    // The word goes together with the blank before it, inside brackets too, but "années" stays
    // whole because it is another word.
    void shortClassLabels()
    {
        QCOMPARE(RapportStatistiquesPdf::libelleCourt(QStringLiteral("1 ère année")), QStringLiteral("1 ère"));
        QCOMPARE(RapportStatistiquesPdf::libelleCourt(QStringLiteral("3 ans (1 ère année)")), QStringLiteral("3 ans (1 ère)"));
        QCOMPARE(RapportStatistiquesPdf::libelleCourt(QStringLiteral("années")), QStringLiteral("années"));
    }

    // One sheet whose school name is far longer than a page no longer blocks the report: its
    // row is cut at the page with "…", and every other school is there.
    void rowTallerThanAPageIsCutAndTheReportBuilds()
    {
        // The name is 2500 × 4 = 10,000 characters long, more than a whole page can hold in its
        // column.
        QList<ResumeEcole> resumes{ecole(QStringLiteral("Nom ").repeated(2500), {eleves(kAnnee, kT1, kPrimaire, 1, 1, 0, "", "")}, {}),
                                   ecole(QStringLiteral("Lycée Bosangani"), {eleves(kAnnee, kT1, kPrimaire, 9, 5, 4, "", "")}, {})};
        const QByteArray pdf = generer(resumes);
        QString all;
        for (int page = 1; page <= PdfTools::pageCount(pdf); ++page)
            all += pageText(pdf, page) + QLatin1Char('\n');
        QVERIFY(all.contains(QStringLiteral("Lycée Bosangani")));
        // The cut may fall after a whole word or inside one, depending on how much text fits, so
        // both endings are accepted.
        QVERIFY(all.contains(QStringLiteral("Nom…")) || all.contains(QStringLiteral("No…")));

        QMainWindow window;
        window.resize(1000, 800);
        window.show();
        // Reports no printer, so that the result does not depend on the machine running the test.
        PrintPreview::setPrinterCheck([] { return false; });
        bool closed = false;
        // The coroutine works on this function's variables by reference, as well as on the lambda
        // itself, so both must live until it has ended. The final wait on "closed" sees to that.
        auto opening = [&]() -> QCoro::Task<> {
            co_await RapportStatistiquesPdf::ouvrirApercu(&window, resumes, {});
            closed = true;
        };
        // Returns at the first suspension; the rest of the opening goes on while the waits below
        // turn the event loop.
        opening();
        QVERIFY(waitUntil([] { return shownDialog() != nullptr; }));
        auto* preview = shownDialog()->findChild<PrintPreview*>();
        QVERIFY(waitUntil([preview] { return !preview->isLoading(); }));
        QCOMPARE(preview->errorText(), QString());
        QTest::mouseClick(shownDialog()->findChild<QToolButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
        // Closing the dialog must let the awaited opening finish; if it stayed suspended, the flag
        // would not be set.
        QVERIFY(waitUntil([&] { return closed; }));
    }

    // A decree number wider than its column breaks after its slashes, not inside its parts.
    void decreeNumberBreaksAfterItsSlashes()
    {
        ResumeEcole school = ecole(QStringLiteral("Lycée Bosangani"), {eleves(kAnnee, kT1, kPrimaire, 9, 5, 4, "", "")}, {});
        // Puts a longer number in place of the one ecole sets, so that it no longer fits on one
        // line of its column.
        school.fiche.insert(QStringLiteral("arrete"), QStringLiteral("MINEPSP/CABMIN/01234/2019"));
        const QString decree = QStringLiteral("MINEPSP/CABMIN/01234/2019");
        // The places where a piece may begin or end: "MINEPSP/" ends at 8, "CABMIN/" at 15,
        // "01234/" at 21 and the whole text at 25.
        const QList<int> boundaries{0, 8, 15, 21, int(decree.size())};
        const QByteArray pdf = generer({school});
        QString text;
        for (int page = 1; page <= PdfTools::pageCount(pdf); ++page)
            text += pageText(pdf, page) + QLatin1Char('\n');
        int pieces = 0;
        for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const int at = int(decree.indexOf(token));
            // Other cells share the page, and a short figure such as "5" or "9" could be found in
            // the number by chance, so tokens under four characters are ignored.
            if (token.size() < 4 || at < 0)
                continue;
            ++pieces;
            QVERIFY2(boundaries.contains(at) && boundaries.contains(at + int(token.size())), qPrintable(token));
        }
        // An unbroken number would pass the check above as a single piece from 0 to 25; asking for
        // two proves that it was broken.
        QVERIFY(pieces >= 2);
    }

    void previewCoversMostOfTheWindowAndSharesUnderTheReportName()
    {
        QMainWindow window;
        window.resize(1400, 900);
        window.show();
        PrintPreview::setPrinterCheck([] { return true; });
        QString asked;
        // Notes the proposed name and answers like a cancelled choice, so no file is written.
        PrintPreview::setSaveFileChooser([&asked](QWidget*, QString name) -> QCoro::Task<std::optional<QString>> {
            asked = name;
            co_return std::nullopt;
        });
        // Not awaited, since it would not return while the dialog is open; the waits below keep it
        // going.
        RapportStatistiquesPdf::ouvrirApercu(&window, fixture(), {});
        QVERIFY(waitUntil([] { return shownDialog() != nullptr; }));
        QDialog* dialog = shownDialog();
        // 95 percent of the window in both directions: 1400 gives 1330 and 900 gives 855.
        QCOMPARE(dialog->size(), QSize(1330, 855));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("previewTitle"))->text(),
                 QStringLiteral("Rapport des statistiques école"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("zoomHint"))->toolTip(),
                 QStringLiteral("Double-cliquez sur une page pour zoomer, puis utilisez la molette ou le pincement."));
        auto* preview = dialog->findChild<PrintPreview*>();
        QVERIFY(waitUntil([preview] { return !preview->isLoading(); }));
        QCOMPARE(preview->document()->pageCount(), 4);
        QVERIFY(preview->findChild<QToolButton*>(QStringLiteral("printButton"))->isVisible());
        if (!Screenshots::folder().isEmpty()) {
            // Gives the pages time to be painted before the picture is taken.
            runFor(300);
            dialog->grab().save(Screenshots::folder() + QStringLiteral("/rapport-apercu.png"));
        }
        QTest::mouseClick(preview->findChild<QToolButton*>(QStringLiteral("shareButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !asked.isEmpty(); }));
        QCOMPARE(asked, QStringLiteral("rapport-statistiques-ecole.pdf"));
        // Closes the dialog and runs the event loop briefly, so the pending opening can finish
        // while the window still exists.
        dialog->reject();
        runFor(20);
    }
};

QTEST_MAIN(TestRapportStatistiquesPdf)
#include "test_rapport_statistiques_pdf.moc"
