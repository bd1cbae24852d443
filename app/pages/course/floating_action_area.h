#pragma once

#include <QList>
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

    // The three states of a section's list: loading, an empty or failure text, the rows with a
    // divider between two and room below the last for the button.
    void showLoading();
    void showText(const QString& text, bool failure);
    void showRows(const QList<QWidget*>& rows);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPushButton* m_button;
    QPointer<QWidget> m_content;
};
