#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

class BusyButton;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The pieces that the new-student form and the student import are both made of.
class StudentEntryParts {
public:
    struct Contexte {
        QString anneeLabel;
        QString sectionLabel;
        QString classeLabel;
        std::optional<QString> salleLabel;
    };

    // The back button (outlined, "Retour à la liste"), the title and the line under it.
    static QWidget* header(const QString& title, const QString& subtitle, QToolButton*& back, QWidget* parent);
    // A rounded card of the given colour; its column takes the content.
    static QFrame* card(const QColor& background, QVBoxLayout*& column, QWidget* parent);
    // The card saying for which year, section, class and room (only when given) the students go.
    static QFrame* contextCard(const QString& title, const Contexte& contexte, const QString& placeholder,
                               QWidget* parent);
    // The content at most maxWidth wide, centred at the top; its height is its own, so that a
    // scroll area around it scrolls.
    static QWidget* centred(QWidget* content, int maxWidth);
    static QPushButton* outlinedButton(const QIcon& icon, const QString& text, QWidget* parent);
    static BusyButton* filledBusyButton(const QIcon& icon, const QString& text, QWidget* parent);
    static QLabel* mutedText(const QString& text, QWidget* parent);
    static QLabel* titleText(const QString& text, const QFont& font, QWidget* parent);
    // The start of a long value from the file, cut between whole characters and ended with "…":
    // laying out and measuring a text of millions of characters would hold the window.
    static constexpr qsizetype shownCharacters = 300;
    static QString shownStart(const QString& value);
};
