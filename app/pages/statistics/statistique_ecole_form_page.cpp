#include "pages/statistics/statistique_ecole_form_page.h"

#include "platform/ui/app_bar.h"
#include "widgets/centered_content.h"
#include "widgets/responsive_scaffold.h"

#include <QVBoxLayout>

StatistiqueEcoleFormPage::StatistiqueEcoleFormPage(std::optional<SqlRow> ecole, QWidget* parent) : StatistiquesEtapesPage(parent)
{
    ResponsiveScaffold::Config config;
    config.appBar = new AppBar(QStringLiteral("Nouvel établissement"));
    config.body = new CenteredContent(new QWidget);
    config.maxContentWidth = 1180;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveScaffold(config, this));
}
