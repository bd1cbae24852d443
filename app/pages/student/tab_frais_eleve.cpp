#include "pages/student/tab_frais_eleve.h"

#include "platform/ui/plain_label.h"

#include <QVBoxLayout>

TabFraisEleve::TabFraisEleve(EleveItem eleve, QWidget* parent) : QWidget(parent), m_eleve(std::move(eleve))
{
    setObjectName(QStringLiteral("tabFraisEleve"));
    auto* column = new QVBoxLayout(this);
    auto* placeholder = new PlainLabel(QStringLiteral("Paiements"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    column->addWidget(placeholder);
}
