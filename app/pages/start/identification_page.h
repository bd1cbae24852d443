#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppDatabase;
class BusyButton;
class PhotoBadgeButton;
class TextFormField;

// Registers the installation's user: writes him to the local store, declares him to the server
// with his photo, then opens the code-validation page.
class IdentificationPage : public QWidget {
    Q_OBJECT

public:
    IdentificationPage(AppDatabase& database, std::function<void()> onDone, QWidget* parent = nullptr);

    // The field rules; each answers the message to show, or nothing.
    static std::optional<QString> _validateRequired(const QString& value, const QString& fieldName);
    static std::optional<QString> _validateTelephone(const QString& value);
    static std::optional<QString> _validateEmail(const QString& value);

    QCoro::Task<void> _submit();
    QCoro::Task<void> _capturerPhoto();

    bool isSubmitting() const { return m_submitting; }
    std::optional<QByteArray> photo() const { return m_photo; }
    TextFormField* nomField() const { return m_nom; }
    TextFormField* adresseField() const { return m_adresse; }
    TextFormField* telephoneField() const { return m_telephone; }
    TextFormField* emailField() const { return m_email; }
    BusyButton* submitButton() const { return m_submit; }

private:
    bool validateForm();
    QStringList saisie() const;
    void setSubmitting(bool submitting);
    void showMessage(const QString& text, const QColor& color, int durationMs);

    AppDatabase& m_database;
    std::function<void()> m_onDone;
    TextFormField* m_nom;
    TextFormField* m_adresse;
    TextFormField* m_telephone;
    TextFormField* m_email;
    PhotoBadgeButton* m_photoButton;
    BusyButton* m_submit;
    std::optional<QByteArray> m_photo;
    bool m_submitting = false;
    // What the store holds of this form since its last write; none before.
    std::optional<QStringList> m_ecrit;
    std::optional<QByteArray> m_photoEcrite;
};
