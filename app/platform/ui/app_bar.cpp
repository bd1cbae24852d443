/*
 * Lays out a row holding a back button, a menu button, the title and the trailing actions, and
 * decides which of the two buttons show. Whether a way back exists depends on the Navigator found
 * for the bar, so updateLeading works it out again each time the bar is shown and when a menu
 * action is set. A click on the back button starts revenir as a coroutine that nothing awaits; it
 * asks about unsaved typing, then pops the page if the situation still allows it.
 */
#include "platform/ui/app_bar.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

// The button is hidden explicitly, so showing the bar does not reveal it by itself: updateLeading
// has to. The 24px radius is half of the 48px side, which makes the hover and focus background a
// circle.
QToolButton* leadingButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 24px; background: transparent; }"
                                         "QToolButton:hover, QToolButton:focus { background: %1; }")
                              .arg(Theme::css(Theme::colors().surfaceContainerHighest)));
    button->hide();
    return button;
}

} // namespace

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(new PlainLabel(title, this)), m_leading(leadingButton(this)), m_menu(leadingButton(this)),
      m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    m_leading->setIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, Theme::colors().onSurface));
    m_leading->setToolTip(QStringLiteral("Back"));
    connect(m_leading, &QToolButton::clicked, this, [this] { UnawaitedTask::start(revenir()); });
    m_menu->setIcon(MaterialIcon::icon(MaterialIcon::Kind::menu, Theme::colors().onSurfaceVariant));
    m_menu->setToolTip(QStringLiteral("Open navigation menu"));
    // The action may be unset or set later, so it is looked up at the click; calling an empty
    // std::function would throw.
    connect(m_menu, &QToolButton::clicked, this, [this] {
        if (m_openMenu)
            m_openMenu();
    });
    m_title->setFont(Theme::titleLarge());
    // Both buttons share the bar's first place, which pages count on when they add a title.
    auto* leading = new QHBoxLayout;
    leading->setContentsMargins(0, 0, 0, 0);
    leading->setSpacing(0);
    leading->addWidget(m_leading);
    leading->addWidget(m_menu);
    row->addLayout(leading);
    row->addSpacing(8);
    // The stretch gives the title the spare width and so keeps the actions at the right end.
    row->addWidget(m_title, 1);
    row->addLayout(m_actions);
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::addActionWidget(QWidget* action)
{
    m_actions->addWidget(action);
}

void AppBar::setMenuAction(std::function<void()> openMenu)
{
    m_openMenu = std::move(openMenu);
    updateLeading();
}

QCoro::Task<void> AppBar::revenir()
{
    const QPointer<Navigator> navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The page goes with every screen it keeps, in sight or not: typing there is asked about first.
    const QPointer<QWidget> page = navigator->pageOf(this);
    // These guards are taken before the question suspends the coroutine, because the bar, the
    // navigator or the page may be gone when it resumes.
    const StillShown shown(this);
    const bool quitter =
        co_await UnsavedTyping::mayDiscard(this, page, QStringLiteral("Quitter cette page les abandonne."));
    // The page must still be on top: if another was pushed while the question was open, pop would
    // remove that one instead.
    if (shown && quitter && navigator && page && navigator->top() == page)
        navigator->pop();
}

bool AppBar::showsBack() const
{
    // isHidden reads the button's own flag, so the answer does not turn false just because a
    // parent is out of sight.
    return m_back && !m_leading->isHidden();
}

void AppBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateLeading();
}

void AppBar::updateLeading()
{
    const Navigator* navigator = Navigator::of(this);
    // Without a navigator there is no way back. The two buttons are independent and can both show.
    m_back = navigator && navigator->isPushed(this);
    m_leading->setVisible(m_back);
    m_menu->setVisible(static_cast<bool>(m_openMenu));
}

void AppBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::colors().surface);
}
