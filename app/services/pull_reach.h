#pragma once

#include <QtGlobal>

#include <optional>

// How far a pull whose items are fetched one by one has come: up to the highest stamp of the
// items it stored, and never up to an item that failed, so that the next pull asks for that one
// again. Items passed over for good (malformed, for nothing held here) count neither way.
class PullReach {
public:
    // What became of one item.
    enum class Item { stored, failed, passedOver };

    void add(Item item, std::optional<qint64> stamp);
    void stored(std::optional<qint64> stamp);
    void failed(std::optional<qint64> stamp);
    // The stamp the pull's cursor may move up to (0: nowhere).
    qint64 stamp() const;

private:
    qint64 m_highestStored = 0;
    std::optional<qint64> m_lowestFailed;
};
