#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PlainLabel;
class QLineEdit;

// A labelled text input with an optional explanatory line, a character counter and a
// validator whose message shows under the input.
class TextFormField : public QWidget {
    Q_OBJECT

public:
    using Validator = std::function<std::optional<QString>(const QString&)>;

    struct Options {
        QString label;
        QString helper{};
        QString hint{};
        int maxLength = 0;          // 0: no limit
        bool showCounter = false;
        bool digitsOnly = false;
        Validator validator{};
    };

    explicit TextFormField(Options options, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    QString text() const;
    void setText(const QString& text);

    // Runs the validator and shows its message; answers true when there is none.
    bool validate();
    std::optional<QString> errorText() const { return m_error; }
    void setErrorText(std::optional<QString> error);
    QString counterText() const;
    QString helperText() const;

    // A pictogram inside the input, before the text.
    void setLeadingIcon(const QIcon& icon);

    // The keyboard's "next" action moves the focus there.
    void setNextFocus(QWidget* next);

Q_SIGNALS:
    void textEdited(const QString& text);

private:
    void refreshFooter();

    Options m_options;
    QLineEdit* m_input;
    PlainLabel* m_label;
    PlainLabel* m_footer;
    PlainLabel* m_counter;
    std::optional<QString> m_error;
};
