/*
 * Builds a scroll area holding one centred panel with an icon, a title, a sentence and two
 * buttons. Everything happens in the constructor: the widgets are stacked in a column, the column
 * is centred by stretches, and the finished canvas is handed to the scroll area last. The two
 * callbacks live on inside the click handlers, so the object needs no members of its own.
 */
#include "pages/schools/empty_schools_view.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "widgets/dashboard_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Either callback may be empty; its button is still shown, and a click on it then does nothing.
EmptySchoolsView::EmptySchoolsView(std::function<void()> nouvelleEcole, std::function<void()> rejoindre, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("emptySchoolsView"));
    // Lets the canvas grow with the viewport. Without it the canvas would keep its own size and
    // the stretches would have no spare room to centre the panel in.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    const ColorScheme& colors = Theme::colors();
    auto* canvas = new QWidget;
    auto* outer = new QVBoxLayout(canvas);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* panel = new QWidget(canvas);
    panel->setMaximumWidth(560);
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(16);
    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("emptyIcon"));
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::school, colors.primary, 48));
    icon->setFixedSize(96, 96);
    icon->setAlignment(Qt::AlignCenter);
    // The radius is half of the fixed 96 pixel side, which turns the square label into a disc;
    // change both together.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;").arg(Theme::css(colors.primaryContainer)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new PlainLabel(QStringLiteral("Aucune école pour le moment"), panel);
    title->setObjectName(QStringLiteral("emptyTitle"));
    QFont titleFont = Theme::headlineSmall();
    titleFont.setWeight(QFont::ExtraBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = new PlainLabel(QStringLiteral("Créez une école locale ou rejoignez une école existante."), panel);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* join = DashboardButtons::outlined(MaterialIcon::Kind::link, QStringLiteral("Rejoindre école"), panel);
    join->setObjectName(QStringLiteral("emptyJoinButton"));
    // The callback is captured by copy because the constructor's parameter is gone by the time of
    // a click. Calling an empty std::function would throw, hence the test.
    connect(join, &QPushButton::clicked, this, [rejoindre] {
        if (rejoindre)
            rejoindre();
    });
    buttons->addWidget(join);
    auto* create = DashboardButtons::filled(MaterialIcon::Kind::add, QStringLiteral("Nouvelle école"), panel);
    create->setObjectName(QStringLiteral("emptyNewButton"));
    connect(create, &QPushButton::clicked, this, [nouvelleEcole] {
        if (nouvelleEcole)
            nouvelleEcole();
    });
    buttons->addWidget(create);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Centred by stretches rather than an alignment: an aligned item is given its plain size
    // hint, shorter than its wrapped title needs, and the icon then ran into the title.
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // The factor 100 against 1 on either side gives the panel nearly all the width: of 408 pixels,
    // about 400. Once the panel reaches its 560 maximum, the rest goes to the two stretches
    // equally.
    centred->addWidget(panel, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);
    // The canvas was created without a parent; the scroll area takes ownership of it here.
    setWidget(canvas);
}
