/*
 * Builds the bar once, in the constructor, from a copy of the filter state that the widget keeps:
 * a lone progress bar while loading, otherwise a two-by-two grid of compact drop-downs. Each
 * drop-down gets its callback straight from that state. Nothing here updates the widgets later, so
 * showing another state takes a new bar.
 */
#include "pages/school/filtres_bar.h"

#include "pages/school/add_room_button.h"
#include "pages/school/linear_progress.h"
#include "platform/ui/theme.h"
#include "widgets/filter_dropdown.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

FiltresBar::FiltresBar(FilterState filtres, QWidget* parent) : QWidget(parent), m_filtres(std::move(filtres))
{
    setObjectName(QStringLiteral("filtresBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#filtresBar { background: %1; }").arg(Theme::css(Theme::colors().surfaceContainerLow)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    // Read from the member: the parameter was moved from in the initialiser list and may hold
    // nothing by now.
    const FilterState& f = m_filtres;
    if (f.chargement) {
        column->addWidget(new LinearProgress(this));
        // Leaves before the add-room button exists, so addRoomButton() is null while the filters
        // load.
        return;
    }
    auto dense = [this](const QString& label, const std::optional<QString>& selected, const FilterOptions& options,
                        const FilterDropdown::Action& onChanged) {
        auto* dropdown = new FilterDropdown({label, FilterDropdown::Look::dense}, this);
        dropdown->setChoices(selected, options, onChanged);
        return dropdown;
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(dense(QStringLiteral("Année"), f.anneeUuid, f.annees, f.onAnneeChanged), 0, 0);
    grid->addWidget(dense(QStringLiteral("Section"), f.sectionUuid, f.sections, f.onSectionChanged),
                    0, 1);
    grid->addWidget(dense(QStringLiteral("Classe"), f.classeUuid, f.classes, f.onClasseChanged),
                    1, 0);
    auto* roomCell = new QHBoxLayout;
    roomCell->setSpacing(6);
    roomCell->addWidget(dense(QStringLiteral("Salle"), f.salleUuid, f.salles, f.onSalleChanged), 1);
    m_addRoom = new AddRoomButton(f.classeSelectionnee, 32, this);
    // The callback is looked up at click time and may be unset; calling an empty std::function
    // would throw.
    connect(m_addRoom, &QToolButton::clicked, this, [this] {
        if (m_filtres.onAjouterSalle)
            m_filtres.onAjouterSalle();
    });
    roomCell->addWidget(m_addRoom, 0, Qt::AlignBottom);
    grid->addLayout(roomCell, 1, 1);
    column->addLayout(grid);
}
