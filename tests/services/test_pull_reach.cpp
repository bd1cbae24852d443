/*
 * Checks how far PullReach lets a cursor move: each row's items go to add in the listed order,
 * then stamp() is compared. The rows expect the highest stored stamp, held to one below the lowest
 * failed one, and 0 for an empty list or a failure without stamp.
 */
#include "services/pull_reach.h"

#include <QTest>

namespace {

using Item = PullReach::Item;
using Items = QList<std::pair<Item, std::optional<qint64>>>;

} // namespace

// Lets a test column carry the list; the macro must stand outside any namespace.
Q_DECLARE_METATYPE(Items)

// How far a list of items fetched one by one lets its cursor move, whatever the order the
// server listed them in.
class TestPullReach : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reachStopsBelowTheFirstFailure_data()
    {
        QTest::addColumn<Items>("items");
        QTest::addColumn<qint64>("reach");
        const std::optional<qint64> none;
        QTest::newRow("nothing") << Items{} << qint64(0);
        QTest::newRow("all stored") << Items{{Item::stored, 4}, {Item::stored, 9}, {Item::stored, 6}} << qint64(9);
        // The stored 9 lies beyond the failure at 6, so the cursor stops at 6 - 1 = 5.
        QTest::newRow("failure after") << Items{{Item::stored, 4}, {Item::failed, 6}, {Item::stored, 9}} << qint64(5);
        QTest::newRow("failure listed last, stamped lowest")
            << Items{{Item::stored, 9}, {Item::stored, 6}, {Item::failed, 4}} << qint64(3);
        QTest::newRow("first item failed") << Items{{Item::failed, 1}, {Item::stored, 9}} << qint64(0);
        QTest::newRow("failure without stamp") << Items{{Item::stored, 9}, {Item::failed, none}} << qint64(0);
        QTest::newRow("passed over moves nothing") << Items{{Item::passedOver, 12}, {Item::stored, 7}} << qint64(7);
        QTest::newRow("passed over holds nothing back")
            << Items{{Item::stored, 3}, {Item::passedOver, 5}, {Item::stored, 8}} << qint64(8);
    }

    void reachStopsBelowTheFirstFailure()
    {
        QFETCH(Items, items);
        QFETCH(qint64, reach);
        PullReach pull;
        for (const auto& [item, stamp] : items)
            pull.add(item, stamp);
        QCOMPARE(pull.stamp(), reach);
    }
};

QTEST_GUILESS_MAIN(TestPullReach)
#include "test_pull_reach.moc"
