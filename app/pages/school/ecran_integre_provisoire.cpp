/*
 * Builds a bare screen with a back button and a title, and passes a click on the button to the
 * callback given at construction. The title is also kept in m_titre, where titre() reads it.
 */
#include "pages/school/ecran_integre_provisoire.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

EcranIntegreProvisoire::EcranIntegreProvisoire(QString titre, std::function<void()> onFermer, QWidget* parent)
    : QWidget(parent), m_titre(std::move(titre))
{
    setObjectName(QStringLiteral("ecranIntegreProvisoire"));
    const ColorScheme& colors = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    auto* top = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("retourButton"));
    back->setToolTip(QStringLiteral("Retour à la liste"));
    back->setIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, colors.onSurface, 24));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    // The callback is captured by value, so it lives as long as the connection. An empty one makes
    // the click do nothing.
    connect(back, &QToolButton::clicked, this, [onFermer] {
        if (onFermer)
            onFermer();
    });
    top->addWidget(back);
    auto* title = new PlainLabel(m_titre, this);
    title->setObjectName(QStringLiteral("ecranTitre"));
    QFont font = Theme::titleLarge();
    font.setWeight(QFont::Bold);
    title->setFont(font);
    // The stretch gives the title all the width the button leaves.
    top->addWidget(title, 1);
    column->addLayout(top);
    // Takes the spare height, which keeps the top row at the top.
    column->addStretch(1);
}
