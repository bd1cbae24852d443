#pragma once

#include <QString>

#include <stdexcept>

// The key that protects the stored credentials cannot be read or written; the text says which,
// in French, with the key's path.
class CredentialKeyError : public std::runtime_error {
public:
    explicit CredentialKeyError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
