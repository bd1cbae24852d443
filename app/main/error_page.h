#pragma once

#include <QWidget>

#include <exception>

class PlainLabel;

// The final page of a failed start: the error's text in the middle of the window, nothing
// else; the user closes the application.
class ErrorPage : public QWidget {
    Q_OBJECT

public:
    explicit ErrorPage(const QString& error, QWidget* parent = nullptr);
    // A French explanation first, then the file it is about, then the technical text in
    // smaller type.
    ErrorPage(const QString& explanation, const QString& path, const QString& technical, QWidget* parent = nullptr);

    // The page of a store that could not be opened at start.
    static ErrorPage* forDatabaseFailure(std::exception_ptr error, const QString& databasePath);
    // The page of a start in a folder that another running instance holds.
    static ErrorPage* forSecondInstance(const QString& workingFolder);
    static const QString kAlreadyOpenText;
    static const QString kUnreadableText;
    static const QString kUnwritableText;

    QString error() const;
    QString explanation() const;
    QString path() const;

private:
    PlainLabel* addLine(const QString& text, const QString& name, const QFont& font);

    PlainLabel* m_text = nullptr;
    PlainLabel* m_explanation = nullptr;
    PlainLabel* m_path = nullptr;
};
