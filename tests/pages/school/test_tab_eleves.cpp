// The students tab's search on a list too long to scan at once: it runs away from the event
// loop, shows what the list's own search finds, and a newer text or a new list drops a scan
// still running.

#include "main/ui_wait.h"
#include "pages/school/eleve_card.h"
#include "pages/school/liste_eleves.h"
#include "pages/school/tab_eleves.h"
#include "pages/school/tab_header.h"
#include "platform/ui/lazy_card_grid.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <string>

namespace {

ListeEleves liste(int count, const QString& prefixe)
{
    PackedRows rows;
    for (int i = 0; i < count; ++i) {
        rows.startRow();
        const QByteArray nom = (prefixe + QString::number(i)).toUtf8();
        rows.appendText(std::string_view(nom.constData(), static_cast<std::size_t>(nom.size())));
    }
    ListeEleves eleves;
    eleves.ajouter({QStringLiteral("nom")}, rows);
    return eleves;
}

// Every student but each `avecSalle`-th has no room, so that its card offers "Affecter une salle".
ListeEleves listeAffectable(int count, int avecSalle)
{
    PackedRows rows;
    for (int i = 0; i < count; ++i) {
        rows.startRow();
        const QByteArray nom = (QStringLiteral("Élève ") + QString::number(i)).toUtf8();
        rows.appendText(std::string_view(nom.constData(), static_cast<std::size_t>(nom.size())));
        if (avecSalle > 0 && i % avecSalle == avecSalle - 1)
            rows.appendText("salle-1");
        else
            rows.appendNull();
    }
    ListeEleves eleves;
    eleves.ajouter({QStringLiteral("nom"), QStringLiteral("salle_uuid")}, rows);
    return eleves;
}

// The position of the card that holds the keyboard, -1 when none does.
int focusedCard(LazyCardGrid* grid)
{
    QWidget* focused = QApplication::focusWidget();
    for (int index = 0; index < grid->count(); ++index)
        if (QWidget* card = grid->cardAt(index); card && card->isAncestorOf(focused))
            return index;
    return -1;
}

// Whether the focused card stands wholly inside the grid's view.
bool focusedCardInSight(LazyCardGrid* grid)
{
    QWidget* card = grid->cardAt(focusedCard(grid));
    return card && card->isVisible() && grid->viewport()->rect().contains(card->geometry());
}

TabEleves::Config config(const ListeEleves& eleves)
{
    TabEleves::Config config;
    config.eleves = eleves;
    return config;
}

// Holds the one thread of the pool, so that scans wait until release.
class PoolHeld {
public:
    PoolHeld()
    {
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        m_running = QtConcurrent::run([this] { m_gate.acquire(); });
    }
    ~PoolHeld()
    {
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    // Lets every queued scan run and their answers reach the event loop.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

private:
    QSemaphore m_gate;
    QFuture<void> m_running;
    int m_threads = 0;
    bool m_released = false;
};

} // namespace

class TestTabEleves : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The cards shown stay while the scan runs; then the found students, and the same again
    // at once for a longer or an erased text.
    void longListSearchedApart()
    {
        const ListeEleves eleves = liste(TabEleves::rechercheImmediate + 10000, QStringLiteral("Élève "));
        TabEleves tab(config(eleves));
        tab.resize(1000, 800);
        tab.show();
        QVERIFY(tab.grid());
        QCOMPARE(tab.shown().size(), eleves.size());
        QLineEdit* search = tab.header()->searchField();
        LazyCardGrid* before = tab.grid();
        {
            PoolHeld pool;
            search->setText(QStringLiteral("ELEVE 1"));
            QVERIFY(tab.rechercheEnCours());
            QCOMPARE(tab.grid(), before);
            QCOMPARE(tab.shown().size(), eleves.size());
        }
        QVERIFY(QTest::qWaitFor([&] { return !tab.rechercheEnCours(); }, hungWaitMs()));
        QCOMPARE(tab.shown(), eleves.filtrer(QStringLiteral("eleve 1")));
        QCOMPARE(tab.grid()->count(), tab.shown().size());
        for (const QString& text : {QStringLiteral("élève 12"), QStringLiteral("eleve 1"), QStringLiteral("élève 1999")}) {
            search->setText(text);
            QVERIFY(!tab.rechercheEnCours());
            QCOMPARE(tab.shown(), eleves.filtrer(text));
        }
        search->clear();
        QCOMPARE(tab.shown().size(), eleves.size());
    }

    // Tab from card to card down a long list, then Shift+Tab back up: the keyboard stops at each
    // card itself, which opens the record, then at its button when it has one; each card it lands
    // on is the next one in the list, and stands in view.
    void tabGoesThroughTheCardsInSight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("avecSalle");
        QTest::newRow("one column, every card") << 700 << 0;
        QTest::newRow("two columns, every card") << 1280 << 0;
        QTest::newRow("one column, every third with a room") << 700 << 3;
    }

    void tabGoesThroughTheCardsInSight()
    {
        QFETCH(int, width);
        QFETCH(int, avecSalle);
        TabEleves tab(config(listeAffectable(400, avecSalle)));
        tab.resize(width, 700);
        tab.show();
        QApplication::setActiveWindow(&tab);
        QVERIFY(QTest::qWaitForWindowActive(&tab, hungWaitMs()));
        LazyCardGrid* grid = tab.grid();
        QVERIFY(grid);
        auto hasButton = [&](int index) { return avecSalle == 0 || index % avecSalle != avecSalle - 1; };
        QVERIFY(QTest::qWaitFor([&] { return grid->cardAt(0) != nullptr; }, hungWaitMs()));
        grid->cardAt(0)->findChild<QPushButton*>(QStringLiteral("affecterSalleButton"))->setFocus(Qt::TabFocusReason);
        int expected = 0;
        bool onCard = false;
        QCOMPARE(focusedCard(grid), expected);
        const auto check = [&] {
            QCOMPARE(focusedCard(grid), expected);
            QCOMPARE(QApplication::focusWidget() == grid->cardAt(expected), onCard);
            QVERIFY2(focusedCardInSight(grid), qPrintable(QStringLiteral("card %1").arg(expected)));
        };
        for (int press = 0; press < 160; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (onCard && hasButton(expected)) {
                onCard = false;
            } else {
                ++expected;
                onCard = true;
            }
            check();
            if (QTest::currentTestFailed())
                return;
        }
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            tab.grab().save(folder + QStringLiteral("/eleves_tab_%1_%2.png").arg(width).arg(avecSalle));
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            if (!onCard) {
                onCard = true;
            } else {
                --expected;
                onCard = !hasButton(expected);
            }
            check();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Scrolled down by the bar, then Tab from the search field into the grid: the card the
    // keyboard lands on is brought into view.
    void tabIntoTheGridShowsItsCard()
    {
        TabEleves tab(config(listeAffectable(400, 0)));
        tab.resize(700, 700);
        tab.show();
        QApplication::setActiveWindow(&tab);
        QVERIFY(QTest::qWaitForWindowActive(&tab, hungWaitMs()));
        LazyCardGrid* grid = tab.grid();
        QVERIFY(grid);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
        tab.header()->searchField()->setFocus(Qt::OtherFocusReason);
        for (int press = 0; press < 10 && focusedCard(grid) < 0; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(focusedCard(grid) >= 0);
        QVERIFY2(focusedCardInSight(grid), qPrintable(QStringLiteral("card %1").arg(focusedCard(grid))));
    }

    // A key typed while the scan of the one before runs: only the newest text's students show.
    void newerTextDropsOlderScan()
    {
        const ListeEleves eleves = liste(TabEleves::rechercheImmediate * 2, QStringLiteral("Nom"));
        TabEleves tab(config(eleves));
        tab.show();
        QLineEdit* search = tab.header()->searchField();
        PoolHeld pool;
        search->setText(QStringLiteral("Nom2"));
        search->setText(QStringLiteral("Nom3"));
        pool.release();
        QVERIFY(QTest::qWaitFor([&] { return !tab.rechercheEnCours(); }, hungWaitMs()));
        QCOMPARE(search->text(), QStringLiteral("Nom3"));
        QCOMPARE(tab.shown(), eleves.filtrer(QStringLiteral("Nom3")));
    }

    // A new list while a scan of the old one runs: the old list's positions never show.
    void newListDropsOldScan()
    {
        const ListeEleves longue = liste(TabEleves::rechercheImmediate * 2, QStringLiteral("Nom"));
        TabEleves tab(config(longue));
        tab.show();
        PoolHeld pool;
        tab.header()->searchField()->setText(QStringLiteral("Nom1"));
        QVERIFY(tab.rechercheEnCours());
        const ListeEleves courte = liste(3, QStringLiteral("Nom1 "));
        tab.setConfig(config(courte));
        QVERIFY(!tab.rechercheEnCours());
        pool.release();
        QCOMPARE(tab.shown(), (QList<qsizetype>{0, 1, 2}));
        QCOMPARE(tab.grid()->count(), 3);
    }

    // A few names of megabytes: a card holds only the start of each and lays out what a card of
    // the whole name would, the record opens with the whole student, and a search through them
    // runs apart as a long list's does, finding the same.
    void longNamesCardedByTheirStartAndSearchedApart()
    {
        const QString longue = QStringLiteral("Ilunga") + QString(2 * 1024 * 1024, u'x');
        const ListeEleves eleves = liste(3, longue);
        QList<EleveItem> ouverts;
        TabEleves::Config configuration = config(eleves);
        configuration.onOuvrirEleve = [&](const EleveItem& eleve) { ouverts.append(eleve); };
        TabEleves tab(configuration);
        tab.resize(1000, 800);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab, hungWaitMs()));
        auto* card = qobject_cast<EleveCard*>(tab.grid()->cardAt(0));
        QVERIFY(card);
        QVERIFY(card->eleve().nom.size() <= 4 * EleveCard::longestShown);
        QVERIFY(longue.startsWith(card->eleve().nom));
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 4, 4));
        QCOMPARE(ouverts.size(), 1);
        QCOMPARE(ouverts.first().nom, longue + QStringLiteral("0"));

        QLineEdit* search = tab.header()->searchField();
        {
            PoolHeld pool;
            search->setText(QStringLiteral("x1"));
            QVERIFY(tab.rechercheEnCours());
        }
        QVERIFY(QTest::qWaitFor([&] { return !tab.rechercheEnCours(); }, hungWaitMs()));
        QCOMPARE(tab.shown(), QList<qsizetype>{1});
        QCOMPARE(tab.shown(), eleves.filtrer(QStringLiteral("x1")));
    }
};

QTEST_MAIN(TestTabEleves)
#include "test_tab_eleves.moc"
