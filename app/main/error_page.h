#pragma once

#include <QWidget>

class PlainLabel;

// The final page of a failed start: the error's text in the middle of the window, nothing
// else; the user closes the application.
class ErrorPage : public QWidget {
    Q_OBJECT

public:
    explicit ErrorPage(const QString& error, QWidget* parent = nullptr);

    QString error() const;

private:
    PlainLabel* m_text;
};
