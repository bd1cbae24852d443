#include "pages/school/ecole_detail_page.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "widgets/centered_content.h"
#include "widgets/responsive_scaffold.h"

#include <QVBoxLayout>

EcoleDetailPage::EcoleDetailPage(EcoleAvecRole ecole, QWidget* parent) : QWidget(parent), m_ecole(std::move(ecole))
{
    setObjectName(QStringLiteral("ecoleDetailPage"));
    auto* name = new PlainLabel(m_ecole.nom);
    name->setObjectName(QStringLiteral("ecoleNom"));
    name->setFont(Theme::titleLarge());
    name->setAlignment(Qt::AlignCenter);
    ResponsiveScaffold::Config config;
    config.appBar = new AppBar(m_ecole.nom);
    config.body = new CenteredContent(name);
    config.maxContentWidth = 1100;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveScaffold(config, this));
}
