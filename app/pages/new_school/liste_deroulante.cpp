/*
 * Restyles a combo box as an outlined field: a style sheet removes the native arrow, and two
 * labels laid over the box serve as icons. The constructor creates the labels and resizeEvent
 * places them, telling them apart by object name, so the names must stay the same in both. Colours
 * are read once, at construction.
 */
#include "pages/new_school/liste_deroulante.h"

#include "platform/ui/theme.h"

#include <QLabel>

namespace {

constexpr int kIconSize = 20;
constexpr int kIconInset = 12;

} // namespace

NouvelleEcoleListeDeroulante::NouvelleEcoleListeDeroulante(const QString& name, const QString& label,
                                                           MaterialIcon::Kind icon, QWidget* parent)
    : QComboBox(parent)
{
    const ColorScheme& colors = Theme::colors();
    setObjectName(name);
    // Qt shows the placeholder while the current index is -1, so the label stands in the box until
    // something is chosen.
    setPlaceholderText(label);
    setToolTip(label);
    setAccessibleName(label);
    // The width follows a length of ten characters instead of the longest entry, so long names do
    // not stretch the field.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    // The left padding of 42 is the icon's inset and width, 12 + 20, plus a gap of 10 before the
    // text.
    setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 4px; padding: 10px 12px 10px 42px;"
                                 " background: %2; color: %3; }"
                                 "QComboBox:disabled { color: %4; border-color: %5; }"
                                 "QComboBox::drop-down { border: none; width: 36px; }"
                                 "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
                      .arg(Theme::css(colors.outline), Theme::css(colors.surface), Theme::css(colors.onSurface),
                           Theme::css(colors.onSurfaceVariant), Theme::css(colors.outlineVariant)));
    auto* pictogram = new QLabel(this);
    pictogram->setObjectName(QStringLiteral("leadingIcon"));
    // Clicks on the icon go to the combo box beneath, so the list opens from there too.
    pictogram->setAttribute(Qt::WA_TransparentForMouseEvents);
    pictogram->setPixmap(MaterialIcon::pixmap(icon, colors.onSurfaceVariant, kIconSize));
    pictogram->setFixedSize(kIconSize, kIconSize);
    pictogram->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0;"));
    auto* arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("trailingIcon"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::arrowDropDown, colors.onSurfaceVariant, kIconSize));
    arrow->setFixedSize(kIconSize, kIconSize);
    arrow->setStyleSheet(pictogram->styleSheet());
}

void NouvelleEcoleListeDeroulante::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // In a box 300 wide and 42 high, the leading icon lands at x = 12, the trailing one at 300 -
    // 12 - 20 = 268, both at y = 11.
    for (auto* pictogram : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const bool leading = pictogram->objectName() == QLatin1String("leadingIcon");
        pictogram->move(leading ? kIconInset : width() - kIconInset - pictogram->width(),
                        (height() - pictogram->height()) / 2);
    }
}
