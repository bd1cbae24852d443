#pragma once

#include <QString>

#include <stdexcept>

// Base of the application's own errors: what() carries the message, displayText() the form
// that screens show, technicalText() what the debug output gets beside it (nothing by default).
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message);
    QString message() const { return m_message; }
    virtual QString displayText() const { return m_message; }
    virtual QString technicalText() const { return {}; }

private:
    QString m_message;
};
