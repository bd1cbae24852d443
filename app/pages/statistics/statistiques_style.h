#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class BusyButton;
class PlainLabel;
class QFrame;
class QPushButton;
class QToolButton;
class QWidget;

// The looks the statistics screens share: outlined surfaces, the three button weights, icon
// buttons and muted texts.
class StatistiquesStyle {
public:
    static const QColor& vertFonce();
    static const QColor& orangeFonce();

    // A rounded surface with an outline in the outline-variant colour.
    static void cadre(QFrame* frame, const QColor& background, int radius = 12);
    static BusyButton* bouton(const QString& text, const QIcon& icon, QWidget* parent);
    static BusyButton* boutonTonal(const QString& text, const QIcon& icon, QWidget* parent);
    static BusyButton* boutonContour(const QString& text, const QIcon& icon, QWidget* parent);
    static QPushButton* boutonTexte(const QString& text, const QIcon& icon, QWidget* parent);
    static QToolButton* boutonIcone(const QIcon& icon, const QString& tooltip, QWidget* parent);
    static PlainLabel* texte(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
    static QFrame* separateur(QWidget* parent, bool vertical = false);
};
