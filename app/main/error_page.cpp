/*
 * Builds the page of a failed start, with either one line or three. The two factories choose the
 * French explanation and pass it on with a path and a detail text. Each line is made by one
 * helper, so they all wrap, centre and can be selected with the mouse. The getters read the labels
 * back, so the page keeps no second copy of its texts.
 */
#include "main/error_page.h"

#include "platform/core/error_text.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "sqlite/sqlite_error.h"

#include <QDir>
#include <QVBoxLayout>

namespace {

QString explanationFor(std::exception_ptr error)
{
    // Rethrowing gives access to the type behind the pointer. The pointer must hold an exception:
    // rethrowing a null one is undefined behaviour.
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError& sqlite) {
        // Only an SQLite error that refuses writing gets the unwritable text; any other error,
        // SQLite or not, counts as unreadable.
        return sqlite.refusesWriting() ? ErrorPage::kUnwritableText : ErrorPage::kUnreadableText;
    } catch (...) {
        return ErrorPage::kUnreadableText;
    }
}

} // namespace

const QString ErrorPage::kAlreadyOpenText = QStringLiteral("Dorvel est déjà ouvert dans ce dossier.");
const QString ErrorPage::kUnreadableText = QStringLiteral("La base de données locale est illisible.");
const QString ErrorPage::kUnwritableText = QStringLiteral("La base de données locale ne peut pas être écrite.");

ErrorPage::ErrorPage(const QString& error, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    m_text = addLine(error, QStringLiteral("errorText"), Theme::bodyMedium());
    layout->addWidget(m_text, 1, Qt::AlignCenter);
}

ErrorPage::ErrorPage(const QString& explanation, const QString& path, const QString& technical, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    m_explanation = addLine(explanation, QStringLiteral("errorExplanation"), Theme::titleMedium());
    m_path = addLine(QDir::toNativeSeparators(path), QStringLiteral("errorPath"), Theme::bodyMedium());
    m_text = addLine(technical, QStringLiteral("errorText"), Theme::bodySmall());
    // The palette is copied, changed and set back, so only this label's text colour differs.
    QPalette muted = m_text->palette();
    muted.setColor(QPalette::WindowText, Theme::colors().onSurfaceVariant);
    m_text->setPalette(muted);
    // This stretch and its equal below the lines share the spare height, which keeps the three
    // lines in the middle.
    layout->addStretch(1);
    // The lines take the whole width and centre their text: a wrapped label given only the
    // width it asks for breaks after every few words.
    for (PlainLabel* line : {m_explanation, m_path, m_text})
        layout->addWidget(line);
    layout->addStretch(1);
}

ErrorPage* ErrorPage::forDatabaseFailure(std::exception_ptr error, const QString& databasePath)
{
    return new ErrorPage(explanationFor(error), databasePath, errorText(error));
}

ErrorPage* ErrorPage::forSecondInstance(const QString& workingFolder)
{
    return new ErrorPage(kAlreadyOpenText, workingFolder,
                         QStringLiteral("Fermez cette fenêtre et revenez à celle qui est déjà ouverte."));
}

PlainLabel* ErrorPage::addLine(const QString& text, const QString& name, const QFont& font)
{
    auto* line = new PlainLabel(text, this);
    line->setObjectName(name);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setFont(font);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return line;
}

QString ErrorPage::error() const
{
    return m_text->text();
}

QString ErrorPage::explanation() const
{
    // The one-text constructor leaves this label null; the answer is then an empty string.
    return m_explanation ? m_explanation->text() : QString();
}

QString ErrorPage::path() const
{
    return m_path ? m_path->text() : QString();
}
