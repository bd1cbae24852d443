/*
 * Asks for a note and conduct points, and has the caller's Envoi write them while the dialog is
 * open. demander() opens the dialog and waits; the "Signaler" button runs _signaler(), which gives
 * save() a coroutine that awaits the Envoi. A successful write leaves the typed text in m_ecrite,
 * and demander() returns that once the dialog has finished. The points travel as raw text;
 * pointsRetranches() is the separate step that makes a number of them.
 */
#include "pages/student/signalement_dialog.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The genre changes only the wording, the icon and the height of the note. It is not kept, so
// whoever supplies the Envoi must already know which kind of report it writes.
SignalementDialog::SignalementDialog(Genre genre, const QString& nomComplet, Envoi envoi, QWidget* parent)
    : SavingDialog(parent), m_envoi(std::move(envoi)), m_nomComplet(nomComplet)
{
    const bool absence = genre == Genre::absence;
    setObjectName(QStringLiteral("signalementDialog"));
    const QString titre = absence ? QStringLiteral("Signaler une absence") : QStringLiteral("Signaler un comportement");
    setWindowTitle(titre);
    const ColorScheme& colors = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* title = new PlainLabel(titre, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(Theme::headlineSmall());
    column->addWidget(title);

    auto* content = new QWidget;
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    auto* eleve = new PlainLabel(QStringLiteral("Élève : ") + nomComplet, content);
    eleve->setObjectName(QStringLiteral("signalementEleve"));
    QFont semiBold = Theme::bodyLarge();
    semiBold.setWeight(QFont::DemiBold);
    eleve->setFont(semiBold);
    eleve->setWordWrap(true);
    fields->addWidget(eleve);
    auto* noteLabel = new PlainLabel(absence ? QStringLiteral("Note (optionnel)") : QStringLiteral("Description"), content);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    noteLabel->setFont(Theme::bodySmall());
    fields->addWidget(noteLabel);
    m_note = new QPlainTextEdit(content);
    m_note->setObjectName(QStringLiteral("noteEdit"));
    m_note->setPlaceholderText(absence ? QStringLiteral("ex. Absence non justifiée le matin")
                                       : QStringLiteral("Décrivez le comportement observé…"));
    // Tab moves on to the points instead of inserting a tab character into the note.
    m_note->setTabChangesFocus(true);
    // Three visible lines for an absence, four for a behaviour, plus 22 pixels. With a line
    // spacing of 20 that gives 82 and 102 pixels.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * (absence ? 3 : 4) + 22);
    m_note->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 4px; "
                                         "padding: 6px 8px; }")
                              .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outline)));
    fields->addWidget(m_note);
    auto* pointsLabel = new PlainLabel(QStringLiteral("Points retranchés"), content);
    pointsLabel->setFont(Theme::bodySmall());
    fields->addWidget(pointsLabel);
    // The starting "0" is what saisieEnCours() treats as untouched; another starting value would
    // make a fresh dialog look filled in.
    m_points = new QLineEdit(QStringLiteral("0"), content);
    m_points->setObjectName(QStringLiteral("pointsEdit"));
    m_points->setAccessibleName(QStringLiteral("Points retranchés"));
    // Only a hint to on-screen keyboards: the field still accepts any text, which
    // pointsRetranches() has to cope with.
    m_points->setInputMethodHints(Qt::ImhDigitsOnly);
    m_points->addAction(MaterialIcon::icon(MaterialIcon::Kind::removeCircle, colors.onSurfaceVariant, 20),
                        QLineEdit::LeadingPosition);
    fields->addWidget(m_points);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMinimumWidth(360);
    // Measured once all the fields are in. A content 300 pixels high sets a minimum of 300; one of
    // 600 is held to 420 and can scroll.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 420));
    column->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    const QIcon icon = absence ? MaterialIcon::icon(MaterialIcon::Kind::eventBusy, colors.onPrimary, 18)
                               : MaterialIcon::icon(MaterialIcon::Kind::warning, colors.onPrimary, 18);
    auto* signaler = new QPushButton(icon, QStringLiteral("Signaler"), this);
    signaler->setObjectName(QStringLiteral("signalerButton"));
    // Enter in the points reports: it must never press "Annuler" and lose what was typed.
    cancel->setAutoDefault(false);
    signaler->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(signaler);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &SignalementDialog::cancel);
    connect(signaler, &QPushButton::clicked, this, &SignalementDialog::_signaler);
    setSaveButtons(signaler, cancel);
}

// Says what would be lost on closing, as a phrase to be put into a longer sentence, or nothing
// when the form is as good as empty. Blanks in the note do not count as input, nor do points left
// empty or at "0"; a typed "5" does.
std::optional<QString> SignalementDialog::saisieEnCours() const
{
    const QString points = m_points->text().trimmed();
    if (m_note->toPlainText().trimmed().isEmpty() && (points.isEmpty() || points == QStringLiteral("0")))
        return std::nullopt;
    return QStringLiteral("du signalement de %1").arg(m_nomComplet);
}

void SignalementDialog::_signaler()
{
    // A second press while a write is under way is ignored, so one report is not sent twice.
    if (isSaving())
        return;
    // The text is taken before the write starts, so m_ecrite holds exactly what was sent even if
    // the fields change meanwhile.
    const Saisie saisie{m_note->toPlainText(), m_points->text()};
    const Envoi envoi = m_envoi;
    // The dialog can be destroyed while the write is awaited. The coroutine therefore works on
    // copies and reaches the dialog only through this pointer, checked after the wait.
    QPointer<SignalementDialog> alive(this);
    save([envoi, saisie, alive]() -> QCoro::Task<bool> {
        const bool written = co_await envoi(saisie);
        // Set before the coroutine returns, so that demander() finds it when the dialog closes.
        // After a failed write it stays empty.
        if (written && alive)
            alive->m_ecrite = saisie;
        co_return written;
    });
}

// The name and the Envoi are taken by value because the coroutine outlives the call that started
// it; references could dangle after the first wait.
QCoro::Task<std::optional<SignalementDialog::Saisie>> SignalementDialog::demander(QWidget* parent, Genre genre,
                                                                                   QString nomComplet, Envoi envoi)
{
    QPointer<SignalementDialog> dialog = new SignalementDialog(genre, nomComplet, std::move(envoi), parent);
    // open() returns at once, unlike exec(), so no nested event loop runs while the user types.
    dialog->open();
    // On false the dialog pointer is not used again.
    if (!co_await dialogFinished(dialog.data()))
        co_return std::nullopt;
    const std::optional<Saisie> ecrite = dialog->m_ecrite;
    // Deferred deletion lets a signal of the dialog that is still being delivered finish first.
    // The result was copied out just before.
    dialog->deleteLater();
    co_return ecrite;
}

// " 12 " gives 12, "250" gives 100, and "-5", "abc", "2.5" and an empty text all give 0.
int SignalementDialog::pointsRetranches(const QString& typed)
{
    bool ok = false;
    // Read as 64 bits and clamped before narrowing, so "5000000000" gives 100 rather than an
    // overflowed int. A number too long even for 64 bits fails to parse and gives 0.
    const qint64 points = typed.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return static_cast<int>(std::clamp<qint64>(points, 0, 100));
}
