/*
 * Builds page pieces (a header row, cards, buttons, labels) from the current Theme colours and
 * hands them back for the caller to place and connect. The class keeps no state: what a caller
 * needs to reach inside a piece, such as the back button or a card's column, comes out through a
 * reference parameter. header is put together from titleText and mutedText, contextCard from card,
 * titleText and one StudentInfoLine per label. Colours are written into the style strings at build
 * time, so a widget keeps the ones it was built with.
 */
#include "pages/student/student_entry_parts.h"

#include "pages/student/student_info_line.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same 18 at which StudentInfoLine takes its pixmap, so the two have to change together.
constexpr int kInfoIconSize = 18;

// The widget argument is the selector, a class name such as "QPushButton", and fills %1 in all
// three rules. A single arg call with all six values replaces them in one pass, so no inserted
// text is searched for markers again.
QString outlinedStyle(const QString& widget)
{
    const ColorScheme& colors = Theme::colors();
    return QStringLiteral("%1 { background: transparent; color: %2; border: 1px solid %3; border-radius: 20px;"
                          " padding: 9px 18px; font-weight: 600; }"
                          "%1:hover { background: %4; }"
                          "%1:disabled { color: %5; border-color: %6; }")
        .arg(widget, Theme::css(colors.primary), Theme::css(colors.outline), Theme::css(colors.surfaceContainerHigh),
             Theme::css(colors.onSurfaceVariant), Theme::css(colors.outlineVariant));
}

} // namespace

// Sets back to the new button, which belongs to the returned header and dies with it. No signal is
// connected here: the caller has to give the button its effect.
QWidget* StudentEntryParts::header(const QString& title, const QString& subtitle, QToolButton*& back, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    back = new QToolButton(header);
    back->setObjectName(QStringLiteral("retourButton"));
    back->setIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, Theme::colors().onSurface, 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setToolTip(QStringLiteral("Retour à la liste"));
    back->setAccessibleName(QStringLiteral("Retour à la liste"));
    back->setCursor(Qt::PointingHandCursor);
    // A radius of 20 is half the fixed 40 by 40 size, which makes the outline a circle; changing
    // one means changing the other.
    back->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 20px; background: transparent; }"
                                       "QToolButton:hover { background: %2; }"
                                       "QToolButton:disabled { border-color: %3; }")
                            .arg(Theme::css(Theme::colors().outline), Theme::css(Theme::colors().surfaceContainerHigh),
                                 Theme::css(Theme::colors().outlineVariant)));
    row->addWidget(back, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont titleFont = Theme::titleLarge();
    titleFont.setWeight(QFont::Bold);
    texts->addWidget(titleText(title, titleFont, header));
    texts->addWidget(mutedText(subtitle, header));
    row->addLayout(texts, 1);
    return header;
}

// The column is the frame's own layout, so widgets added to it become children of the card.
// Whatever the caller's pointer held before is overwritten.
QFrame* StudentEntryParts::card(const QColor& background, QVBoxLayout*& column, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("studentEntryCard"));
    // The rule names the object because QLabel is itself a QFrame: a bare QFrame selector would
    // also draw the border and background around each label in the card.
    frame->setStyleSheet(QStringLiteral("QFrame#studentEntryCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(Theme::css(background), Theme::css(Theme::colors().outlineVariant)));
    column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return frame;
}

QFrame* StudentEntryParts::contextCard(const QString& title, const Contexte& contexte, const QString& placeholder,
                                       QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    QFrame* frame = card(Theme::colors().surfaceContainerLow, column, parent);
    // Every card carries the same object name, so this property is what tells a context card from
    // a plain one.
    frame->setProperty("contextCard", true);
    column->addWidget(titleText(title, Theme::titleMedium(), frame));
    const QColor iconColor = Theme::colors().primary;
    const auto line = [&](MaterialIcon::Kind icon, const QString& label, const QString& value) {
        column->addWidget(new StudentInfoLine(MaterialIcon::icon(icon, iconColor, kInfoIconSize), label, value, placeholder, frame));
    };
    line(MaterialIcon::Kind::calendarToday, QStringLiteral("Année scolaire"), contexte.anneeLabel);
    line(MaterialIcon::Kind::accountTree, QStringLiteral("Section"), contexte.sectionLabel);
    line(MaterialIcon::Kind::school, QStringLiteral("Classe"), contexte.classeLabel);
    // No room at all leaves the line out, while a room that is given but empty still gets its
    // line, with the placeholder as value.
    if (contexte.salleLabel)
        line(MaterialIcon::Kind::meetingRoom, QStringLiteral("Salle"), *contexte.salleLabel);
    return frame;
}

// The holder is created without a parent, so the caller owns it until it is put into a layout or a
// scroll area. The content moves under the holder.
QWidget* StudentEntryParts::centred(QWidget* content, int maxWidth)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    content->setMaximumWidth(maxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The content takes nearly all the width up to its cap; past it the two sides share the rest.
    row->addStretch(1);
    // With maxWidth 800 in a holder 1000 wide, the content stops at 800 and each side gets about
    // 100; in a holder 600 wide, the shares 1:1000:1 leave each side less than one pixel.
    row->addWidget(content, 1000);
    row->addStretch(1);
    return holder;
}

QPushButton* StudentEntryParts::outlinedButton(const QIcon& icon, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(icon, text, parent);
    button->setStyleSheet(outlinedStyle(QStringLiteral("QPushButton")));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

BusyButton* StudentEntryParts::filledBusyButton(const QIcon& icon, const QString& text, QWidget* parent)
{
    auto* button = new BusyButton(text, parent);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setRingPlace(BusyButton::RingPlace::icon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* StudentEntryParts::mutedText(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Theme::bodyMedium());
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(Theme::css(Theme::colors().onSurfaceVariant)));
    return label;
}

// The label's own sheet clears background and border, so that it overrides what a styled ancestor
// would pass down and the card's colour shows through.
QLabel* StudentEntryParts::titleText(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(Theme::css(Theme::colors().onSurface)));
    return label;
}

// A value of 300 UTF-16 units comes back whole; one of 301 becomes its first 300 and the ellipsis,
// so the result can be 301 long.
QString StudentEntryParts::shownStart(const QString& value)
{
    if (value.size() <= shownCharacters)
        return value;
    qsizetype cut = shownCharacters;
    // A character outside the basic plane takes two units. If its first half is at index 299, the
    // cut moves back to 299 and the whole pair is dropped, rather than leaving half a character
    // before the ellipsis.
    if (value.at(cut - 1).isHighSurrogate())
        --cut;
    return value.left(cut) + QStringLiteral("…");
}
