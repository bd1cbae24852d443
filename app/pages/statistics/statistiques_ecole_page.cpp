#include "pages/statistics/statistiques_ecole_page.h"

#include "platform/ui/app_bar.h"
#include "widgets/centered_content.h"
#include "widgets/responsive_scaffold.h"

#include <QVBoxLayout>

StatistiquesEcolePage::StatistiquesEcolePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statistiquesEcolePage"));
    ResponsiveScaffold::Config config;
    config.appBar = new AppBar(QStringLiteral("Statistiques école"));
    config.body = new CenteredContent(new QWidget);
    config.maxContentWidth = 1100;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveScaffold(config, this));
}
