#pragma once

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppDatabase;
class BusyButton;
class PlainLabel;
class TextFormField;

// Sends back the 7-character code the server gave the user, receives the bearer token, stores
// the code with the local user and hands control back to the start-up gate.
class CodeValidationPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int codeLength = 7;

    CodeValidationPage(AppDatabase& database, QString telephone, QString uuid, std::function<void()> onValidated,
                       QWidget* parent = nullptr);

    static const QString kStoredCodeUnreadableText;

    // Says, above the code input, that the code kept on this computer could not be read.
    void showStoredCodeUnreadable();

    QCoro::Task<void> _valider();
    QCoro::Task<void> _renvoyerCode();

    TextFormField* codeField() const { return m_code; }
    BusyButton* validateButton() const { return m_validate; }
    BusyButton* resendButton() const { return m_resend; }
    std::optional<QString> errorText() const { return m_error; }
    bool isValidating() const { return m_validating; }
    bool isResending() const { return m_resending; }

private:
    void setError(std::optional<QString> error);
    void setValidating(bool validating);
    void setResending(bool resending);

    AppDatabase& m_database;
    const QString m_telephone;
    const QString m_uuid;
    const std::function<void()> m_onValidated;
    PlainLabel* m_notice;
    TextFormField* m_code;
    BusyButton* m_validate;
    BusyButton* m_resend;
    std::optional<QString> m_error;
    bool m_validating = false;
    bool m_resending = false;
};
