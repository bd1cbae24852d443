#include "pages/statistics/saisie_statistiques_ecole_page.h"

#include "platform/ui/app_bar.h"
#include "widgets/centered_content.h"
#include "widgets/responsive_scaffold.h"

#include <QVBoxLayout>

SaisieStatistiquesEcolePage::SaisieStatistiquesEcolePage(SqlRow ecole, std::optional<SqlRow> statistique, QWidget* parent) : StatistiquesEtapesPage(parent)
{
    ResponsiveScaffold::Config config;
    config.appBar = new AppBar(QStringLiteral("Saisir les statistiques"));
    config.body = new CenteredContent(new QWidget);
    config.maxContentWidth = 1180;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveScaffold(config, this));
}
