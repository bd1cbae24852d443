#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A card at most maxWidth wide, centred in a scrollable area; its column takes the content.
class ScrollingCard : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollingCard(int maxWidth, QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }
    QVBoxLayout* column() const { return m_column; }

private:
    QWidget* m_card;
    QVBoxLayout* m_column;
};
