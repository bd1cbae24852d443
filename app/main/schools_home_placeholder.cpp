/*
 * Puts a titled bar over a blank body, with 1100 as the content width limit; the zero margins let
 * the scaffold reach the edges of the page.
 */
#include "main/schools_home_placeholder.h"

#include "platform/ui/app_bar.h"
#include "widgets/centered_content.h"
#include "widgets/responsive_scaffold.h"

#include <QVBoxLayout>

SchoolsHomePlaceholder::SchoolsHomePlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("schoolsHome"));
    ResponsiveScaffold::Config config;
    config.appBar = new AppBar(QStringLiteral("DORVEL"));
    config.body = new CenteredContent(new QWidget);
    config.maxContentWidth = 1100;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveScaffold(config, this));
}
