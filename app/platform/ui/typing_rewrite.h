#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// Text fields that rewrite what is typed into them, the cursor kept where it was.
class TypingRewrite {
public:
    static void apply(QLineEdit* input, std::function<QString(const QString&)> rewrite);
    // Every sentence starts with a capital: the first letter, and the first after ".", "!" or "?".
    static void capitaliseSentences(QLineEdit* input);
    static QString sentencesCapitalised(const QString& text);
};
