#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QToolButton;

// The top row of the course screens: a round back button, the screen's title with, when given,
// a muted line under it, and room at the right for the screen's own buttons.
class CourseHeader : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString backTooltip;
        QString backName;
        bool tonalBack = false;  // a filled back button in place of an outlined one
        QString title;
        QString titleName;         // none when empty
        bool elidedTitle = false;  // a course's name may be longer than the row
        std::optional<QString> subtitle;
        QMargins margins;
        std::function<void()> onBack;
    };

    explicit CourseHeader(Config config, QWidget* parent = nullptr);

    // Where the screen adds its own buttons, after the title.
    QHBoxLayout* row() const { return m_row; }
    QToolButton* backButton() const { return m_back; }

private:
    QWidget* buildTitle();

    Config m_config;
    QHBoxLayout* m_row;
    QToolButton* m_back = nullptr;
};
