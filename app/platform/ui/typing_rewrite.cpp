/*
 * Rewrites hang on textEdited, which typing emits and setText does not, so a rewrite never sets
 * itself off again.
 */
#include "platform/ui/typing_rewrite.h"

#include <QLineEdit>

void TypingRewrite::apply(QLineEdit* input, std::function<QString(const QString&)> rewrite)
{
    QObject::connect(input, &QLineEdit::textEdited, input, [input, rewrite = std::move(rewrite)](const QString& text) {
        const QString rewritten = rewrite(text);
        if (rewritten == text)
            return;
        // Read before setText, which moves the cursor to the end.
        const int cursor = input->cursorPosition();
        input->setText(rewritten);
        input->setCursorPosition(cursor);
    });
}

void TypingRewrite::capitaliseSentences(QLineEdit* input)
{
    apply(input, sentencesCapitalised);
}

QString TypingRewrite::sentencesCapitalised(const QString& text)
{
    QString out = text;
    bool debut = true;
    for (QChar& c : out) {
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) {
            debut = true;
            continue;
        }
        if (c.isSpace())
            continue;
        if (debut)
            c = c.toUpper();
        // The first non-blank character uses up the start, whatever it is: "oui. non" gives "Oui.
        // Non", but "3 pommes" stays as it is.
        debut = false;
    }
    return out;
}
