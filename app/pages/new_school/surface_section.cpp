/*
 * Assembles a rounded block from a header and the caller's content widget. The header puts a round
 * icon badge beside a bold title and a muted subtitle made by mutedLabel. The content goes below
 * it, and colours are read from the theme once, at construction.
 */
#include "pages/new_school/surface_section.h"

#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Sets background and border on the label itself, so a style sheet from an ancestor does not show
// through.
QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps markup characters in the text from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::bodySmall());
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(Theme::css(Theme::colors().onSurfaceVariant)));
    return label;
}

} // namespace

NouvelleEcoleSurfaceSection::NouvelleEcoleSurfaceSection(MaterialIcon::Kind icon, const QString& title,
                                                         const QString& subtitle, QWidget* content, QWidget* parent)
    : QFrame(parent)
{
    const ColorScheme& colors = Theme::colors();
    setObjectName(QStringLiteral("surfaceSection"));
    // Bound to the object name so that the border and background stay off the widgets placed
    // inside the block.
    setStyleSheet(QStringLiteral("QFrame#surfaceSection { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(Theme::css(colors.surfaceContainerLow), Theme::css(colors.outlineVariant)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new QLabel(this);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(MaterialIcon::pixmap(icon, colors.onPrimaryContainer, 19));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px; border: none;").arg(Theme::css(colors.primaryContainer)));
    // Kept at the top so that the badge stays level with the title when the subtitle wraps onto
    // several lines.
    header->addWidget(badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    header->addLayout(titles, 1);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont font = Theme::titleMedium();
    font.setWeight(QFont::ExtraBold);
    titleLabel->setFont(font);
    titleLabel->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    titles->addWidget(titleLabel);
    titles->addWidget(mutedLabel(subtitle, this));
    column->addLayout(header);
    // A null content leaves a block with only its header. Otherwise the layout makes the content a
    // child of this section, which then deletes it.
    if (content)
        column->addWidget(content);
}
