#include "platform/core/error_text.h"

#include "platform/core/app_error.h"

#include <QDebug>

QString errorText(const std::exception& error)
{
    // The user reads the French words; the technical ones (a failed statement) go to the debug
    // output.
    if (const auto* appError = dynamic_cast<const AppError*>(&error)) {
        if (const QString technical = appError->technicalText(); !technical.isEmpty())
            qDebug().noquote() << technical;
        return appError->displayText();
    }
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
