#pragma once

#include "models/absence_item.h"

#include <QList>
#include <QWidget>

class PlainLabel;
class TabList;

// The child's absences, every one unjustified: a banner with their number, then one line each.
class TabAbsences : public QWidget {
    Q_OBJECT

public:
    explicit TabAbsences(QList<AbsenceItem> absences, QWidget* parent = nullptr);

    const QList<AbsenceItem>& absences() const { return m_absences; }
    // The banner's text; none without absences.
    PlainLabel* banniere() const { return m_banniere; }
    TabList* list() const { return m_list; }

private:
    QWidget* _buildBanniere();

    QList<AbsenceItem> m_absences;
    PlainLabel* m_banniere = nullptr;
    TabList* m_list = nullptr;
};
