#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Recognises common file types by their first bytes. Printable bytes are not taken for text:
// content of no known signature has no type here, so the caller falls back to the name.
class MimeSignature {
public:
    struct Match {
        QString mimeType;
        QString extension;
    };

    static std::optional<Match> fromContent(const QByteArray& head);
    // The usual extension of a MIME type, without the dot; empty when none is known.
    static QString extensionFor(const QString& mimeType);
    // The content first, then the name's extension; nullopt when neither tells.
    static std::optional<QString> lookup(const QString& name, const QByteArray& content);
};
