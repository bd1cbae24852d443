#pragma once

#include "platform/ui/material_icon.h"

#include <QString>

class BusyButton;
class QPushButton;
class QWidget;

// The home's two button looks: outlined for the secondary actions, filled for the main one.
class DashboardButtons {
public:
    static QPushButton* outlined(MaterialIcon::Kind icon, const QString& text, QWidget* parent);
    static BusyButton* outlinedBusy(MaterialIcon::Kind icon, const QString& text, QWidget* parent);
    static QPushButton* filled(MaterialIcon::Kind icon, const QString& text, QWidget* parent);
};
