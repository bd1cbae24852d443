/*
 * Lays out a screen's top row from a configuration it keeps: back button, then title, with an
 * optional muted subtitle under it. The title part takes all the spare width, so buttons a screen
 * later appends through the row end up at the right edge.
 */
#include "pages/course/course_header.h"

#include "pages/course/course_buttons.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

CourseHeader::CourseHeader(Config config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_row(new QHBoxLayout(this))
{
    const ColorScheme& c = Theme::colors();
    m_row->setContentsMargins(m_config.margins);
    m_row->setSpacing(12);
    QToolButton* back = m_back =
        m_config.tonalBack
            ? CourseButtons::tonalIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, c.onSecondaryContainer, 20),
                                       m_config.backTooltip, this)
            : CourseButtons::outlinedIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, c.onSurface, 20),
                                          m_config.backTooltip, this);
    back->setObjectName(m_config.backName);
    // The callback is read from the kept configuration at each click, and an empty one makes the
    // button do nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_config.onBack)
            m_config.onBack();
    });
    m_row->addWidget(back);
    QWidget* title = buildTitle();
    // Without a subtitle the title goes straight into the row, with the same stretch of 1 as the
    // two-line column below.
    if (!m_config.subtitle) {
        m_row->addWidget(title, 1);
        return;
    }
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    auto* subtitle = new PlainLabel(*m_config.subtitle, this);
    subtitle->setFont(Theme::bodySmall());
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant)));
    titles->addWidget(subtitle);
    m_row->addLayout(titles, 1);
}

QWidget* CourseHeader::buildTitle()
{
    // The cast gives both branches a common type, as the two label classes are otherwise unrelated
    // pointers to the conditional operator.
    QLabel* title = m_config.elidedTitle ? static_cast<QLabel*>(new ElidedLabel(m_config.title, this))
                                         : new PlainLabel(m_config.title, this);
    if (!m_config.titleName.isEmpty())
        title->setObjectName(m_config.titleName);
    title->setFont(Theme::titleLarge());
    return title;
}
