#pragma once

#include <QIcon>
#include <QString>

class QComboBox;
class QPushButton;
class QToolButton;
class QWidget;

// The button looks of the course file and its forms, over the theme's filled default.
class CourseButtons {
public:
    static QPushButton* filled(const QString& text, const QIcon& icon, QWidget* parent = nullptr);
    static QPushButton* outlined(const QString& text, const QIcon& icon, QWidget* parent = nullptr);
    // Round icon buttons: outlined, tonal (a light fill) or bare.
    static QToolButton* outlinedIcon(const QIcon& icon, const QString& tooltip, QWidget* parent = nullptr);
    static QToolButton* tonalIcon(const QIcon& icon, const QString& tooltip, QWidget* parent = nullptr);
    static QToolButton* filledIcon(const QIcon& icon, const QString& tooltip, QWidget* parent = nullptr);
    static QToolButton* plainIcon(const QIcon& icon, const QString& tooltip, QWidget* parent = nullptr);
    // Drop-down lists dressed like the text fields.
    static void dressCombo(QComboBox* box);
};
