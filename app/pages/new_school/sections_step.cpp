/*
 * Offers one tile per section and reports each toggle with the section's uuid, leaving the
 * selection itself to the receiver. Two uuid lists set a tile's look: those ticked now and those
 * ticked when last drawn.
 */
#include "pages/new_school/sections_step.h"

#include "pages/new_school/section_tile.h"
#include "pages/new_school/surface_section.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"

NouvelleEcoleSectionsStep::NouvelleEcoleSectionsStep(const QList<NouvelleEcoleDbItem>& sections,
                                                     const QStringList& selectionnees, const QStringList& dessinees,
                                                     QWidget* parent)
    : NouvelleEcoleStepScroll(parent)
{
    auto* tiles = new QWidget;
    auto* flow = new FlowLayout(tiles, 12, 12, 720);
    for (const NouvelleEcoleDbItem& section : sections) {
        // A uuid in the first list but not in the second gives a tile that starts with the
        // unticked colours and fades to the ticked ones.
        auto* tile = new NouvelleEcoleSectionTile(section.nom, selectionnees.contains(section.uuid),
                                                  dessinees.contains(section.uuid), tiles);
        // The tile itself stores just the name, so this property is what links it to its section.
        tile->setProperty("sectionUuid", section.uuid);
        // Copied for the lambda, which outlives the loop's reference into the caller's list.
        const QString uuid = section.uuid;
        connect(tile, &QCheckBox::toggled, this, [this, uuid](bool checked) { Q_EMIT sectionToggled(uuid, checked); });
        flow->addWidget(tile);
    }
    setSurfaces({new NouvelleEcoleSurfaceSection(MaterialIcon::Kind::accountTree, QStringLiteral("Sections disponibles"),
                                                 QStringLiteral("Cochez les sections proposées par cette école."), tiles)});
}
