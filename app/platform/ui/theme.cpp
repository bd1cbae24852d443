#include "platform/ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QPixmapCache>
#include <QStyleFactory>

namespace {

// The style and the icons keep the pictures they drew in the toolkit's picture cache under a
// text key that holds the widget's palette or the icon's own number. A widget given colours of
// its own (a course file's period filter) has a palette no later widget shares, and each icon
// built is a new one: every screen built again adds keys never found again. The cache drops
// the pictures past its bound but, in the toolkit's version we ship, keeps their keys, so it
// grew with every opening whatever its bound. Kept empty, it keeps nothing; the pictures are
// drawn again instead, which costs little next to a screen's own drawing.
constexpr int kStylePicturesKiB = 0;

QFont sized(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QPalette paletteOf(const ColorScheme& c)
{
    QPalette palette;
    palette.setColor(QPalette::Window, c.surface);
    palette.setColor(QPalette::WindowText, c.onSurface);
    palette.setColor(QPalette::Base, c.surfaceContainerLowest);
    palette.setColor(QPalette::AlternateBase, c.surfaceContainerLow);
    palette.setColor(QPalette::Text, c.onSurface);
    palette.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    palette.setColor(QPalette::Button, c.surfaceContainerLow);
    palette.setColor(QPalette::ButtonText, c.primary);
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::ToolTipBase, c.inverseSurface);
    palette.setColor(QPalette::ToolTipText, c.inverseOnSurface);
    palette.setColor(QPalette::Link, c.primary);
    palette.setColor(QPalette::Disabled, QPalette::Text, c.onSurface.lighter(250));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, c.onSurface.lighter(250));
    return palette;
}

QString styleSheetOf(const ColorScheme& c)
{
    return QStringLiteral(R"(
QPushButton { background: %1; color: %2; border: none; border-radius: %13px; padding: 10px 24px;
              min-height: 20px; font-weight: 600; }
QPushButton:hover { background: %3; }
QPushButton:disabled { background: %4; color: %5; }
QPushButton[flat="true"] { background: transparent; color: %1; }
QPushButton[flat="true"]:hover { background: %6; }
QPushButton[flat="true"]:disabled { background: transparent; color: %5; }
QLineEdit { background: %7; border: 1px solid %8; border-radius: 4px; padding: 10px 12px; color: %9; }
QLineEdit:focus { border: 2px solid %1; padding: 9px 11px; }
QLineEdit[error="true"] { border: 2px solid %10; padding: 9px 11px; }
QToolTip { background: %11; color: %12; border: none; padding: 4px 8px; }
QPushButton, QToolButton { outline: none; }
)")
        .arg(Theme::css(c.primary), Theme::css(c.onPrimary), Theme::css(c.primary.lighter(115)),
             Theme::css(c.surfaceContainerHighest), Theme::css(c.onSurfaceVariant),
             Theme::css(c.primaryContainer), Theme::css(c.surfaceContainerLowest), Theme::css(c.outline),
             Theme::css(c.onSurface))
        .arg(Theme::css(c.error), Theme::css(c.inverseSurface), Theme::css(c.inverseOnSurface))
        .arg(Theme::buttonRadius);
}

} // namespace

void Theme::apply(QApplication& application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(paletteOf(colors()));
    application.setStyleSheet(styleSheetOf(colors()));
    QPixmapCache::setCacheLimit(kStylePicturesKiB);
}

QFont Theme::headlineSmall() { return sized(24); }
QFont Theme::titleLarge() { return sized(22); }
QFont Theme::titleMedium() { return sized(16, QFont::Medium); }
QFont Theme::bodyLarge() { return sized(16); }
QFont Theme::bodyMedium() { return sized(14); }
QFont Theme::bodySmall() { return sized(12); }
QFont Theme::labelLarge() { return sized(14, QFont::Medium); }

QString Theme::css(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QColor Theme::blend(const QColor& from, const QColor& to, qreal t)
{
    const auto between = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(between(from.redF(), to.redF()), between(from.greenF(), to.greenF()),
                            between(from.blueF(), to.blueF()), between(from.alphaF(), to.alphaF()));
}
