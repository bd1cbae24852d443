#include "main/error_page.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QVBoxLayout>

ErrorPage::ErrorPage(const QString& error, QWidget* parent) : QWidget(parent), m_text(new PlainLabel(error, this))
{
    setObjectName(QStringLiteral("errorPage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    m_text->setObjectName(QStringLiteral("errorText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFont(Theme::bodyMedium());
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text, 1, Qt::AlignCenter);
}

QString ErrorPage::error() const
{
    return m_text->text();
}
