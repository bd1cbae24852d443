#pragma once

#include <QString>

class BusyButton;
class QPushButton;
class QWidget;

// The home's two button looks: outlined for the secondary actions, filled for the main one.
class DashboardButtons {
public:
    static QPushButton* outlined(const QString& glyph, const QString& text, QWidget* parent);
    static BusyButton* outlinedBusy(const QString& glyph, const QString& text, QWidget* parent);
    static QPushButton* filled(const QString& glyph, const QString& text, QWidget* parent);
};
