#pragma once

#include <QString>

#include <optional>

// Protects stored credentials with a key of the current user, kept in the user's configuration
// folder (readable by that user only) and created on first use. An existing key file is never
// overwritten: a damaged one is set aside under another name before a new key takes its place.
// A key file that cannot be read or written is a CredentialKeyError.
class CredentialProtector {
public:
    static QString protect(const QString& plain);
    // A text that is not in the protected form is the plain value (it was written before
    // protection existed). A protected text that this user's key cannot open (the key is lost,
    // damaged or another's) gives nothing: it is no credential at all.
    static std::optional<QString> unprotect(const QString& stored);
    static bool isProtected(const QString& stored);
    static QString keyPath();
};
