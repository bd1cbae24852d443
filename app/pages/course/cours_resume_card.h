#pragma once

#include "models/cours_item.h"

#include <QWidget>

class MetaChip;

// The course file's summary card: a badge with the course's short code, its name and chips
// for the teacher and the hours, from the record the page was given.
class CoursResumeCard : public QWidget {
public:
    explicit CoursResumeCard(const CoursItem& cours, QWidget* parent = nullptr);

    // The code trimmed, else the name's first two characters; two or more upper-cased.
    static QString badgeText(const CoursItem& cours);
    static QStringList chipTexts(const CoursItem& cours);

    QList<MetaChip*> chips() const { return m_chips; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<MetaChip*> m_chips;
};
