#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// A small rounded chip: a pictogram and a short text.
class MetaChip : public QWidget {
public:
    MetaChip(const QPixmap& icon, const QString& text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
};
