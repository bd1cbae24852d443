#include "database/error_text.h"

#include "database/app_error.h"
#include "database/sqlite_error.h"

#include <QDebug>

QString errorText(const std::exception& error)
{
    // The user reads the French words; the statement that failed goes to the debug output.
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error))
        qDebug().noquote() << sqlite->technicalText();
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return appError->displayText();
    return QString::fromUtf8(error.what());
}

QString errorText(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Erreur inconnue");
    }
}
