#pragma once

#include <QString>

#include <stdexcept>

// A document that cannot be built or written; the text says why, in French.
class PdfError : public std::runtime_error {
public:
    explicit PdfError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
