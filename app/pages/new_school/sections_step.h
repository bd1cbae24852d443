#pragma once

#include "pages/new_school/db_item.h"
#include "pages/new_school/step_scroll.h"

#include <QList>
#include <QStringList>

// The wizard's second step: a tile for each section the store knows, ticked for those the school
// offers.
class NouvelleEcoleSectionsStep : public NouvelleEcoleStepScroll {
    Q_OBJECT

public:
    // Each tile starts from the look it had when last drawn, so that a change animates.
    NouvelleEcoleSectionsStep(const QList<NouvelleEcoleDbItem>& sections, const QStringList& selectionnees,
                              const QStringList& dessinees, QWidget* parent = nullptr);

Q_SIGNALS:
    void sectionToggled(const QString& sectionUuid, bool coche);
};
