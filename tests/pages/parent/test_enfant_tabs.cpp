/*
 * Checks the widgets that show one pupil's payments, absences, behaviour, deducted points and
 * results, along with the number formatting behind their texts. Tests build a tab directly from
 * in-memory items, then read back texts, colours and sizes through the tab's accessors or by
 * searching its child widgets, without showing a window. The number and result tests are
 * table-driven, with rows that sit on the boundaries where rounding, wording or colour changes.
 * Tests share no mutable state, only a few lookup helpers and one pupil name, so the toolkit setup
 * is the only step that has to come first.
 */
#include "main/my_app.h"
#include "pages/parent/nombre_texte.h"
#include "pages/parent/parent_colors.h"
#include "pages/parent/ratio_bar.h"
#include "pages/parent/stat_card.h"
#include "pages/parent/status_chip.h"
#include "pages/parent/tab_absences.h"
#include "pages/parent/tab_comportement.h"
#include "pages/parent/tab_list.h"
#include "pages/parent/tab_paiements.h"
#include "pages/parent/tab_points_retranche.h"
#include "pages/parent/tab_resultats.h"
#include "pages/parent/tab_row.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QLayout>
#include <QTest>

#include <limits>

namespace {

// Searches the row's whole widget subtree by object name. A missing label gives an empty string,
// so the comparison in the test fails with a readable message instead of dereferencing null.
QString valueOf(const TabRow* row)
{
    auto* value = row->findChild<PlainLabel*>(QStringLiteral("rowValue"));
    return value ? value->text() : QString();
}

// Finds the chip by type, so it relies on Q_OBJECT metadata rather than an object name. The result
// is null for a row without a chip, and callers dereference it at once, so use it only on rows
// that must have one.
StatusChip* chipOf(const TabRow* row)
{
    return row->findChild<StatusChip*>();
}

// Builds an item with a fixed type name and a default date. Both reappear in the subtitle that
// resultRowColours expects, so changing either here means changing that text too.
EvaluationItem evaluation(const QString& matiere, double maximum, const Cotes& cotes, const QString& date = "05/03/2024")
{
    EvaluationItem item;
    item.typeNom = QStringLiteral("Interrogation");
    item.date = date;
    item.maximum = maximum;
    item.matiere = matiere;
    item.cotes = cotes;
    return item;
}

// Marks are looked up by this exact text, case included: resultsKeepOnlyEvaluationsHoldingTheChild
// uses a lower-case copy that must not match.
const QString kNom = QStringLiteral("Kabila Mwamba Joseph");

} // namespace

// Qt Test runs the private slots as tests, except that initTestCase runs once before them and a
// slot ending in _data fills the table for the slot it is named after.
class TestEnfantTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The application object already exists here, because QTEST_MAIN creates it before running
        // any slot.
        MyApp::configureToolkit();
    }

    void realText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("whole") << 150.0 << "150.0";
        QTest::newRow("half") << 12.5 << "12.5";
        // The double sum is not exactly 0.3, so the shortest text that reads back to the same
        // value needs all 17 digits. A formatter with fixed precision would print 0.3 and fail.
        QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("negative") << -3.0 << "-3.0";
        // Guards against exponent notation and digit grouping, which a general-purpose format can
        // introduce at this size.
        QTest::newRow("large whole") << 1234567.0 << "1234567.0";
    }

    void realText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NombreTexte::reel(value), text);
    }

    void fixedText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals") << 150.0 << 2 << "150.00";
        // 12.25 is exact in binary, so this is a true tie: the expected 12.3 pins rounding away
        // from zero, where half-to-even would give 12.2.
        QTest::newRow("one decimal") << 12.25 << 1 << "12.3";
        QTest::newRow("none") << 20.0 << 0 << "20";
        QTest::newRow("none rounds") << 19.6 << 0 << "20";
    }

    void fixedText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(NombreTexte::fixe(value, decimals), text);
    }

    // With no payment to supply a currency, both cards still exist and fall back to USD.
    void emptyPaymentsShowZeroTotalsInUsd()
    {
        TabPaiements tab({});
        QCOMPARE(tab.totalPaye()->valeur(), QStringLiteral("0.0 USD"));
        QCOMPARE(tab.totalEnAttente()->valeur(), QStringLiteral("0.0 USD"));
        QCOMPARE(tab.totalPaye()->label(), QStringLiteral("Payé"));
        QCOMPARE(tab.totalEnAttente()->label(), QStringLiteral("En attente"));
        QCOMPARE(tab.totalPaye()->couleur(), QColor("#388E3C"));
        QCOMPARE(tab.totalEnAttente()->couleur(), QColor("#F57C00"));
        QVERIFY(tab.list()->rows().isEmpty());
    }

    void paymentRowsAndTotals()
    {
        TabPaiements tab({
            {QStringLiteral("Frais (abcdefgh)"), 150, QStringLiteral("CDF"), QStringLiteral("05/03/2024"), QStringLiteral("payé")},
            {QStringLiteral("Frais (N/A)"), 40.5, QStringLiteral("USD"), QStringLiteral("—"), QStringLiteral("en attente")},
            {QStringLiteral("Frais (x)"), 1000, QStringLiteral("USD"), QString(), QStringLiteral("annulé")},
            {QStringLiteral("Frais (y)"), 9.5, QStringLiteral("USD"), QStringLiteral("01/01/2024"), QStringLiteral("en attente")},
        });
        // One total per currency, in the order the payments first show them: a pending 50 USD
        // never reads as CDF.
        QCOMPARE(tab.totalPaye()->valeur(), QStringLiteral("150.0 CDF\n0.0 USD"));
        // 40.5 + 9.5 = 50.0. The cancelled 1000 USD enters neither total, and both cards list the
        // same currencies even where the sum is zero.
        QCOMPARE(tab.totalEnAttente()->valeur(), QStringLiteral("0.0 CDF\n50.0 USD"));
        const QList<TabRow*> rows = tab.list()->rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0]->titre(), QStringLiteral("Frais (abcdefgh)"));
        QCOMPARE(rows[0]->sousTitre(), QStringLiteral("Payé le 05/03/2024"));
        // Rows print two decimals while the totals print the shortest form, hence 150.00 here and
        // 150.0 on the card.
        QCOMPARE(valueOf(rows[0]), QStringLiteral("150.00 CDF"));
        QCOMPARE(rows[0]->couleur(), QColor("#43A047"));
        QCOMPARE(chipOf(rows[0])->text(), QStringLiteral("payé"));
        QCOMPARE(rows[1]->sousTitre(), QStringLiteral("—"));
        QCOMPARE(valueOf(rows[1]), QStringLiteral("40.50 USD"));
        QCOMPARE(rows[1]->couleur(), QColor("#F57C00"));
        // This payment has an empty date, which must show as a dash just like the row whose date
        // is already a dash.
        QCOMPARE(rows[2]->sousTitre(), QStringLiteral("—"));
        // The cancelled colour comes from the theme, so it is compared with the current theme
        // value rather than a fixed hex code.
        QCOMPARE(rows[2]->couleur(), Theme::colors().outline);
        QCOMPARE(chipOf(rows[2])->color(), Theme::colors().outline);
        QCOMPARE(TabPaiements::_iconeStatut(QStringLiteral("annulé")), MaterialIcon::Kind::block);
        QCOMPARE(TabPaiements::_iconeStatut(QStringLiteral("payé")), MaterialIcon::Kind::checkCircle);
        QCOMPARE(TabPaiements::_iconeStatut(QStringLiteral("en attente")), MaterialIcon::Kind::hourglassEmpty);
    }

    void absencesBannerCountsEveryLine()
    {
        TabAbsences empty({});
        // No absences means no banner at all, so the accessor returns null rather than a banner
        // counting zero.
        QVERIFY(!empty.banniere());
        QVERIFY(empty.list()->rows().isEmpty());

        TabAbsences tab({{QStringLiteral("05/03/2024")}, {QStringLiteral("—")}});
        // The line without a real date still counts, which makes the total 2.
        QCOMPARE(tab.banniere()->text(), QStringLiteral("2 absence(s) non justifiée(s)"));
        const QList<TabRow*> rows = tab.list()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->titre(), QStringLiteral("Discipline générale"));
        QCOMPARE(rows[0]->sousTitre(), QStringLiteral("Non justifiée"));
        QCOMPARE(rows[0]->couleur(), QColor("#E53935"));
        QCOMPARE(rows[0]->findChild<PlainLabel*>("rowDate")->text(), QStringLiteral("05/03/2024"));
        QCOMPARE(chipOf(rows[1])->text(), QStringLiteral("Non justifiée"));
    }

    void behaviourColoursByGravity()
    {
        TabComportement tab({{"01/02/2024", "Bagarre", "grave", "École"},
                             {"02/02/2024", "Retard", "moyen", "École"},
                             {"03/02/2024", "Bavardage", "mineur", "École"},
                             {"04/02/2024", "Autre", "inconnu", "École"}});
        const QList<TabRow*> rows = tab.list()->rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0]->titre(), QStringLiteral("Bagarre"));
        QCOMPARE(rows[0]->sousTitre(), QStringLiteral("Signalé par École"));
        QCOMPARE(rows[0]->couleur(), QColor("#D32F2F"));
        QCOMPARE(rows[1]->couleur(), QColor("#F57C00"));
        QCOMPARE(rows[2]->couleur(), QColor("#FFA000"));
        // An unknown gravity takes the same colour as "mineur" instead of being rejected.
        QCOMPARE(rows[3]->couleur(), QColor("#FFA000"));
        QCOMPARE(chipOf(rows[1])->text(), QStringLiteral("moyen"));
        QCOMPARE(TabComportement::_iconeGravite("grave"), MaterialIcon::Kind::error);
        QCOMPARE(TabComportement::_iconeGravite("moyen"), MaterialIcon::Kind::warning);
        QCOMPARE(TabComportement::_iconeGravite("mineur"), MaterialIcon::Kind::info);
        // The temporary tab lives until the end of the full expression, so its list is still valid
        // when the rows are read.
        QVERIFY(TabComportement({}).list()->rows().isEmpty());
    }

    void deductedPointsTextsAndTotal()
    {
        TabPointsRetranche empty({});
        // The minus sign is kept even for zero, and zero takes the singular "pt". The plural is
        // expected at 2.
        QCOMPARE(empty.total()->text(), QStringLiteral("-0.0 pt"));
        QVERIFY(empty.list()->rows().isEmpty());

        TabPointsRetranche one({{"01/02/2024", "Retard", "Discipline générale", 1}});
        QCOMPARE(one.total()->text(), QStringLiteral("-1.0 pt"));
        QCOMPARE(valueOf(one.list()->rows().first()), QStringLiteral("-1.0 pt"));

        TabPointsRetranche two({{"01/02/2024", "Retard", "Discipline générale", 1},
                                {"02/02/2024", "Incident", "Discipline générale", 1}});
        QCOMPARE(two.total()->text(), QStringLiteral("-2.0 pts"));
        const QList<TabRow*> rows = two.list()->rows();
        QCOMPARE(rows[1]->titre(), QStringLiteral("Incident"));
        QCOMPARE(rows[1]->sousTitre(), QStringLiteral("Discipline générale"));
        QCOMPARE(rows[1]->couleur(), QColor("#D32F2F"));
        QCOMPARE(TabPointsRetranche::_pointsTexte(3), QStringLiteral("-3.0 pts"));
    }

    void resultRowColours_data()
    {
        QTest::addColumn<std::optional<double>>("cote");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("bar");
        // The colour follows mark / maximum with inclusive lower bounds: 10 / 20 = 0.5 is already
        // orange and 12 / 20 = 0.6 already green, while 9.5 / 20 = 0.475 stays red.
        QTest::newRow("exactly half is orange") << std::optional<double>(10) << 20.0 << "10.0 / 20" << QColor("#F57C00") << 0.5;
        QTest::newRow("exactly 0.6 is green") << std::optional<double>(12) << 20.0 << "12.0 / 20" << QColor("#43A047") << 0.6;
        QTest::newRow("below half is red") << std::optional<double>(9.5) << 20.0 << "9.5 / 20" << QColor("#D32F2F") << 0.475;
        // A zero maximum must give ratio 0 rather than the infinity that 5 / 0 would produce.
        QTest::newRow("maximum 0 gives ratio 0") << std::optional<double>(5) << 0.0 << "5.0 / 0" << QColor("#D32F2F") << 0.0;
        // 25 / 20 = 1.25 is capped at 1 for the bar only; the text keeps the real mark.
        QTest::newRow("above maximum fills the bar") << std::optional<double>(25) << 20.0 << "25.0 / 20" << QColor("#43A047") << 1.0;
        QTest::newRow("no mark counts 0") << std::optional<double>() << 10.0 << "0.0 / 10" << QColor("#D32F2F") << 0.0;
    }

    void resultRowColours()
    {
        QFETCH(std::optional<double>, cote);
        QFETCH(double, maximum);
        QFETCH(QString, value);
        QFETCH(QColor, colour);
        QFETCH(double, bar);
        TabResultats tab({evaluation("Mathématiques", maximum, {{kNom, cote}})}, kNom);
        const QList<TabRow*> rows = tab.list()->rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->titre(), QStringLiteral("Mathématiques"));
        QCOMPARE(rows[0]->sousTitre(), QStringLiteral("Interrogation  ·  05/03/2024"));
        QCOMPARE(valueOf(rows[0]), value);
        QCOMPARE(rows[0]->couleur(), colour);
        auto* ratio = rows[0]->findChild<RatioBar*>();
        QVERIFY(ratio);
        // QCOMPARE allows a small relative tolerance on doubles, but an expected 0.0 matches only
        // an exact zero.
        QCOMPARE(ratio->part(), bar);
        QCOMPARE(ratio->color(), colour);
        QCOMPARE(ratio->size(), QSize(80, 6));
    }

    void resultTotals_data()
    {
        QTest::addColumn<QList<double>>("marks");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QColor>("colour");
        // Each mark is out of 20, so two marks total 40: 12 + 6 = 18, and 18 / 40 is 45 %.
        QTest::newRow("45 % is red") << QList<double>{12, 6} << "18.0 / 40" << "45.0 %" << QColor("#D32F2F");
        QTest::newRow("50 % is orange") << QList<double>{10, 10} << "20.0 / 40" << "50.0 %" << QColor("#F57C00");
        // The overall green differs from the #43A047 used on rows, so the two expectations can't
        // be merged.
        QTest::newRow("60 % is green") << QList<double>{12, 12} << "24.0 / 40" << "60.0 %" << QColor("#388E3C");
    }

    void resultTotals()
    {
        QFETCH(QList<double>, marks);
        QFETCH(QString, total);
        QFETCH(QString, percent);
        QFETCH(QColor, colour);
        QList<EvaluationItem> evaluations;
        for (double mark : marks)
            evaluations << evaluation("Français", 20, {{kNom, mark}});
        TabResultats tab(evaluations, kNom);
        QCOMPARE(tab.total()->text(), total);
        QCOMPARE(tab.pourcentage()->text(), percent);
        // The cast is needed to reach the chip's colour, and it yields null if the percentage is
        // ever built as another kind of widget.
        QCOMPARE(qobject_cast<StatusChip*>(tab.pourcentage())->color(), colour);
    }

    void resultsKeepOnlyEvaluationsHoldingTheChild()
    {
        // The pupil is present but has no mark, and the explicit empty date overrides the helper's
        // default.
        EvaluationItem sansDate = evaluation("Histoire", 10, {{kNom, std::nullopt}}, QString());
        TabResultats tab({evaluation("Géographie", 20, {{QStringLiteral("Autre Élève X"), 15}}), sansDate}, kNom);
        QCOMPARE(tab.paires().size(), 1);
        QCOMPARE(tab.paires().first().eval.matiere, QStringLiteral("Histoire"));
        QCOMPARE(tab.list()->rows().first()->sousTitre(), QStringLiteral("Interrogation  ·  —"));
        // An unmarked evaluation adds 0 to the marks and its full 10 to the maximum, while the
        // other pupil's evaluation out of 20 is left out entirely.
        QCOMPARE(tab.total()->text(), QStringLiteral("0.0 / 10"));

        TabResultats none({evaluation("Géographie", 20, {{QStringLiteral("kabila mwamba joseph"), 15}})}, kNom);
        // When no evaluation matches, the total and the list are not created; a single message
        // label replaces them.
        QVERIFY(!none.total());
        QVERIFY(!none.list());
        QCOMPARE(none.findChild<PlainLabel*>("resultatsVidesTexte")->text(), QStringLiteral("Aucun résultat disponible"));
    }

    void listsEndWithRoomForTheFloatingButton()
    {
        TabAbsences tab({{QStringLiteral("05/03/2024")}});
        // The space is a bottom margin on the layout of the list's content widget, so it follows
        // the last row.
        QCOMPARE(tab.list()->widget()->layout()->contentsMargins().bottom(), TabList::endSpace);
    }
};

// Supplies main() with an application object. The moc output is included after it because a
// Q_OBJECT class declared in a .cpp file needs its generated code compiled in the same unit.
QTEST_MAIN(TestEnfantTabs)
#include "test_enfant_tabs.moc"
