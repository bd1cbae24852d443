/*
 * Lays out one icon, label and value row whose text is settled in the constructor.
 */
#include "pages/student/student_info_line.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>

// The placeholder is chosen once, before the labels are built, so shownValue() and the label on
// screen hold the same text. m_label keeps the label without the " : " added for display.
StudentInfoLine::StudentInfoLine(const QIcon& icon, const QString& label, const QString& value,
                                 const QString& placeholder, QWidget* parent)
    : QWidget(parent), m_label(label), m_shownValue(value.isEmpty() ? placeholder : value)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    auto* pictogram = new QLabel(this);
    pictogram->setPixmap(icon.pixmap(18, 18));
    row->addWidget(pictogram, 0, Qt::AlignTop);
    auto* name = new PlainLabel(label + QStringLiteral(" : "), this);
    name->setFont(Theme::bodyMedium());
    name->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
    row->addWidget(name, 0, Qt::AlignTop);
    auto* shown = new PlainLabel(m_shownValue, this);
    QFont semiBold = Theme::bodyMedium();
    semiBold.setWeight(QFont::DemiBold);
    shown->setFont(semiBold);
    shown->setWordWrap(true);
    shown->setObjectName(QStringLiteral("infoValue"));
    // Only the value stretches and wraps; the top alignment keeps the icon and the label beside
    // its first line when it runs over several.
    row->addWidget(shown, 1, Qt::AlignTop);
}
