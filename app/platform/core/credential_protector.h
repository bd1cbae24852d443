#pragma once

#include <QString>

// Protects stored credentials with a key of the current user, kept in the user's configuration
// folder (readable by that user only) and created on first use.
class CredentialProtector {
public:
    static QString protect(const QString& plain);
    // A text that is not in the protected form, or cannot be opened with this user's key, is
    // taken as the plain value (it was written before protection existed).
    static QString unprotect(const QString& stored);
    static bool isProtected(const QString& stored);
    static QString keyPath();
};
