#include "platform/ui/app_bar.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(new PlainLabel(title, this)), m_leading(new QToolButton(this)),
      m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    m_leading->setAutoRaise(true);
    m_leading->setIconSize(QSize(24, 24));
    m_leading->setFixedSize(48, 48);
    m_leading->setCursor(Qt::PointingHandCursor);
    m_leading->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 24px; background: transparent; }"
                                            "QToolButton:hover, QToolButton:focus { background: %1; }")
                                 .arg(Theme::css(Theme::colors().surfaceContainerHighest)));
    m_leading->hide();
    connect(m_leading, &QToolButton::clicked, this, [this] {
        if (m_back) {
            if (Navigator* navigator = Navigator::of(this))
                navigator->pop();
        } else if (m_openMenu) {
            m_openMenu();
        }
    });
    m_title->setFont(Theme::titleLarge());
    row->addWidget(m_leading);
    row->addSpacing(8);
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

bool AppBar::showsBack() const
{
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
    m_back = !m_openMenu && navigator && navigator->isPushed(this);
    if (m_openMenu) {
        m_leading->setIcon(MaterialIcon::icon(MaterialIcon::Kind::menu, Theme::colors().onSurfaceVariant));
        m_leading->setToolTip(QStringLiteral("Open navigation menu"));
    } else if (m_back) {
        m_leading->setIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, Theme::colors().onSurface));
        m_leading->setToolTip(QStringLiteral("Back"));
    }
    m_leading->setVisible(m_openMenu || m_back);
}

void AppBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::colors().surface);
}
