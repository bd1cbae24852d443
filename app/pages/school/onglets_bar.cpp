#include "pages/school/onglets_bar.h"

#include "platform/ui/focus_ring.h"
#include "platform/ui/theme.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace {

constexpr int kIconGap = 8;
constexpr int kRingRadius = 4;

} // namespace

OngletsBar::OngletsBar(const QList<OngletConfig>& onglets, QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("ongletsBar"));
    setExpanding(true);
    setDrawBase(false);
    setIconSize(QSize(20, 20));
    setStyleSheet(QStringLiteral("QTabBar { background: %1; }"
                                 "QTabBar::tab { padding: 10px 12px; color: %2; background: transparent;"
                                 " border: none; border-top: 3px solid transparent; }"
                                 "QTabBar::tab:selected { color: %3; border-top: 3px solid %3; font-weight: bold; }")
                      .arg(Theme::css(Theme::colors().surfaceContainer), Theme::css(Theme::colors().onSurfaceVariant),
                           Theme::css(Theme::colors().primary)));
    for (const OngletConfig& onglet : onglets)
        addTab(MaterialIcon::icon(onglet.icone, Theme::colors().primary, 20), onglet.texte);
}

// The style would put the icon at the tab's left edge and the label in the middle, far apart
// once the tabs are stretched: it draws the tab's frame, the label is drawn here.
void OngletsBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const ColorScheme& colors = Theme::colors();
    for (int index = 0; index < count(); ++index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        const QIcon icon = option.icon;
        // The whole label: the style's option may hold one elided for an earlier, narrower layout.
        const QString text = tabText(index);
        option.icon = QIcon();
        option.text.clear();
        painter.drawControl(QStyle::CE_TabBarTabShape, option);

        const bool selected = index == currentIndex();
        QFont font = this->font();
        font.setBold(selected);
        const QFontMetrics metrics(font);
        const QSize iconSize = this->iconSize();
        const int textWidth = metrics.horizontalAdvance(text);
        const int contentWidth = qMin(option.rect.width(), iconSize.width() + kIconGap + textWidth);
        const int left = option.rect.left() + (option.rect.width() - contentWidth) / 2;
        const int middle = option.rect.center().y() + 1;
        painter.drawPixmap(left, middle - iconSize.height() / 2, icon.pixmap(iconSize, devicePixelRatio()));
        // Up to the tab's right edge: measured exactly, a label can be elided by a rounding.
        const int textLeft = left + iconSize.width() + kIconGap;
        const QRect textRect(textLeft, option.rect.top(), option.rect.right() - textLeft, option.rect.height());
        painter.setFont(font);
        painter.setPen(selected ? colors.primary : colors.onSurfaceVariant);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    }
    // The keyboard's place: the current tab, which the arrows change.
    if (hasFocus() && currentIndex() >= 0)
        FocusRing::draw(painter, tabRect(currentIndex()), kRingRadius);
}
