#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

// A section's list area with its wide floating button at the bottom right, above the list.
class FloatingActionArea : public QWidget {
public:
    explicit FloatingActionArea(const QString& buttonText, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }
    // The list, its loading indicator or its empty text; the previous content goes.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPushButton* m_button;
    QPointer<QWidget> m_content;
};
