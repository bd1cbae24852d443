/*
 * Sends a message to a student's parent and lists the earlier ones. _charger reads the rows into
 * m_messages, or the reason of a failure into m_echec, and redrawHistory rebuilds the list from
 * those members and m_chargement. _envoyer stores the typed texts, clears the fields and then
 * waits for _charger, so that the new message joins the list. Both are coroutines that may resume
 * after the widget is gone, so they ask StillShown after a wait before touching any member.
 */
#include "pages/student/tab_message.h"

#include "pages/student/record_format.h"
#include "pages/student/record_message.h"
#include "platform/core/error_text.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/two_line_elider.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"
#include "store/app_database.h"
#include "widgets/state_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

PlainLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    QFont font = Theme::titleMedium();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// A message text cut to two lines at the width it gets.
class ElidedText : public QLabel {
public:
    // The label's own text gets replaced by a cut one, so the whole message is kept in m_full.
    // Plain text format makes any markup in a message show as typed.
    ElidedText(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setFont(Theme::bodyMedium());
        setMinimumWidth(40);
        // With the Ignored policy the layout sets the width whatever the length of the text, so a
        // long message does not widen the card.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(m_full);
    }
    QString full() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_full again, not from the text shown, so that words come back when the label
        // widens.
        setText(TwoLineElider::elide(m_full, font(), width(), 2));
    }
    // The height follows the current width: a message 500 pixels long asks for two lines in a
    // label 300 wide, and for one line in a label 600 wide. The max() covers a width of zero.
    QSize sizeHint() const override
    {
        const int lines = fontMetrics().horizontalAdvance(m_full) > std::max(width(), 1) ? 2 : 1;
        return {200, lines * fontMetrics().lineSpacing()};
    }

private:
    QString m_full;
};

QWidget* messageCard(const SqlRow& row, QWidget* parent)
{
    const ColorScheme& colors = Theme::colors();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("messageCard"));
    // The selector names the card, so the border and background do not spread to the labels inside
    // it.
    card->setStyleSheet(QStringLiteral("#messageCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outlineVariant)));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    auto* circle = new QLabel(card);
    // The side of 40 goes with the radius of 20 in the style below: half the side makes the square
    // a circle.
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::mail, colors.onPrimaryContainer, 20));
    circle->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 20px; }")
                              .arg(Theme::css(colors.primaryContainer)));
    line->addWidget(circle, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* objet = new PlainLabel(row.textOr(QStringLiteral("objet")), card);
    objet->setObjectName(QStringLiteral("messageObjet"));
    QFont semiBold = Theme::bodyLarge();
    semiBold.setWeight(QFont::DemiBold);
    objet->setFont(semiBold);
    objet->setWordWrap(true);
    texts->addWidget(objet);
    auto* text = new ElidedText(row.textOr(QStringLiteral("message")), card);
    text->setObjectName(QStringLiteral("messageTexte"));
    texts->addWidget(text);
    auto* date = new PlainLabel(TabMessage::_formatDate(row.text(QStringLiteral("date_message"))), card);
    date->setObjectName(QStringLiteral("messageDate"));
    date->setFont(Theme::bodySmall());
    QPalette palette = date->palette();
    palette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    date->setPalette(palette);
    texts->addWidget(date);
    line->addLayout(texts, 1);
    return card;
}

} // namespace

TabMessage::TabMessage(EleveItem eleve, QWidget* parent) : QScrollArea(parent), m_eleve(std::move(eleve))
{
    setObjectName(QStringLiteral("tabMessage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    const ColorScheme& colors = Theme::colors();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    column->addWidget(title(QStringLiteral("Nouveau message"), body));

    TextFormField::Options objet;
    objet.label = QStringLiteral("Objet");
    m_objet = new TextFormField(objet, body);
    m_objet->setObjectName(QStringLiteral("objetField"));
    m_objet->setLeadingIcon(MaterialIcon::icon(MaterialIcon::Kind::subject, colors.onSurfaceVariant, 20));
    column->addWidget(m_objet);

    auto* messageLabel = new PlainLabel(QStringLiteral("Message"), body);
    messageLabel->setFont(Theme::bodySmall());
    column->addWidget(messageLabel);
    m_message = new QPlainTextEdit(body);
    m_message->setObjectName(QStringLiteral("messageEdit"));
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setPlaceholderText(QStringLiteral("Message"));
    // Tab moves on to the next control instead of typing a tab into the message.
    m_message->setTabChangesFocus(true);
    // Four lines of text plus 22 pixels, of which the style below uses 14: a padding of 6 and a
    // border of 1, at the top and at the bottom. A larger padding needs a larger surplus.
    m_message->setFixedHeight(m_message->fontMetrics().lineSpacing() * 4 + 22);
    m_message->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 4px; "
                                            "padding: 6px 8px; }")
                                 .arg(Theme::css(colors.surfaceContainerLowest), Theme::css(colors.outline)));
    column->addWidget(m_message);

    m_send = new BusyButton(QStringLiteral("Envoyer au parent"), body);
    m_send->setObjectName(QStringLiteral("envoyerButton"));
    m_send->setIcon(MaterialIcon::icon(MaterialIcon::Kind::send, colors.onPrimary, 18));
    m_send->setRingPlace(BusyButton::RingPlace::icon);
    m_send->setRingColor(colors.onPrimary);
    m_send->setFixedHeight(48);
    column->addWidget(m_send);
    connect(m_send, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_envoyer()); });

    column->addSpacing(8);
    column->addWidget(title(QStringLiteral("Historique"), body));
    m_history = new QWidget(body);
    m_historyColumn = new QVBoxLayout(m_history);
    m_historyColumn->setContentsMargins(0, 0, 0, 0);
    m_historyColumn->setSpacing(8);
    column->addWidget(m_history);
    column->addStretch(1);
    setWidget(body);
    // A subject alone, or a message alone, already counts as unsaved; spaces do not. The student's
    // name is read at each call, so it follows setEleve.
    UnsavedTyping::declare(this, [this]() -> std::optional<QString> {
        // Once sent, the texts are written: only a message still being typed would be lost.
        if (m_envoi || (m_objet->text().trimmed().isEmpty() && m_message->toPlainText().trimmed().isEmpty()))
            return std::nullopt;
        return QStringLiteral("du message au parent de %1").arg(m_eleve.nomComplet());
    });
    // m_chargement starts as true, so this first drawing shows the progress ring while the rows
    // are read.
    redrawHistory();
    UnawaitedTask::start(_charger());
}

QString TabMessage::_formatDate(const std::optional<QString>& stored)
{
    return RecordFormat::date(stored);
}

// Does not set m_chargement back to true, so a reload after a send keeps the present list on
// screen until the new rows arrive.
QCoro::Task<void> TabMessage::_charger()
{
    StillShown alive(this);
    // Without a uuid there is nothing to ask the store for; the wait must still end, or the ring
    // would turn for ever.
    if (!m_eleve.uuid) {
        m_chargement = false;
        redrawHistory();
        co_return;
    }
    const auto rows = co_await m_pending.load(AppDatabase::instance().getMessagesByNiveau(*m_eleve.uuid));
    // When no result comes back, the members and the list shown stay as they are.
    if (!alive || !rows)
        co_return;
    m_messages = rows->value;
    // Set back to none when a read succeeds, so an earlier failure line disappears at the next
    // redraw.
    m_echec = rows->failure ? std::optional<QString>(errorText(rows->failure)) : std::nullopt;
    m_chargement = false;
    redrawHistory();
}

QCoro::Task<void> TabMessage::_envoyer()
{
    // A second call while one is running does nothing. The flag is set before the first wait, so
    // two quick clicks cannot store the message twice.
    if (m_envoi)
        co_return;
    const QString objet = m_objet->text().trimmed();
    const QString message = m_message->toPlainText().trimmed();
    if (objet.isEmpty() || message.isEmpty()) {
        RecordMessage::show(QStringLiteral("Veuillez remplir l'objet et le message."));
        co_return;
    }
    // With no uuid there is no recipient to store; the typed texts stay in place.
    if (!m_eleve.uuid)
        co_return;
    StillShown alive(this);
    // A copy, because setEleve may replace m_eleve during the waits: the stored row and the
    // closing confirmation must concern the same student.
    const EleveItem eleve = m_eleve;
    setSending(true);
    try {
        co_await AppDatabase::instance().insertMessage({eleve.anneeUuid, message, *eleve.uuid, objet, 0});
    } catch (...) {
        // The typed texts stay, so that the user can send them again.
        if (alive) {
            // Frees the button again for a new try. If the page was closed meanwhile, neither this
            // nor the failure message happens.
            setSending(false);
            RecordMessage::showFailure(QStringLiteral("Échec de l'envoi du message : "));
        }
        co_return;
    }
    if (!alive)
        co_return;
    // The fields are emptied only once the insert has succeeded.
    m_objet->setText(QString());
    m_message->clear();
    // The button stays busy until the reload is over, and the widget may go away during this
    // second wait too, hence another check.
    co_await _charger();
    if (!alive)
        co_return;
    setSending(false);
    // Confirms the insert alone: if the reload failed, the history shows that failure in its own
    // place.
    RecordMessage::show(QStringLiteral("Message envoyé au parent de ") + eleve.prenom + QLatin1Char('.'));
}

// Keeps the flag and the button's look together; change m_envoi through here only.
void TabMessage::setSending(bool sending)
{
    m_envoi = sending;
    m_send->setBusy(sending);
}

void TabMessage::redrawHistory()
{
    // takeAt hands over the layout item but leaves its widget alive, so both are deleted. Deleting
    // at once, not later, keeps emptyText and cardCount from finding old widgets.
    while (QLayoutItem* item = m_historyColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_chargement) {
        auto* ring = new ProgressRing(32, 3, Theme::colors().primary, m_history);
        ring->setObjectName(QStringLiteral("historiqueProgress"));
        m_historyColumn->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    // Tested before the empty list: a failed read with no rows would otherwise claim that no
    // message was sent.
    if (m_echec) {
        m_historyColumn->addWidget(
            StateFrame::failure(QStringLiteral("Impossible de charger les messages : ") + *m_echec, m_history));
        return;
    }
    if (m_messages.isEmpty()) {
        auto* empty = new PlainLabel(QStringLiteral("Aucun message envoyé."), m_history);
        empty->setObjectName(QStringLiteral("historiqueVide"));
        empty->setAlignment(Qt::AlignCenter);
        m_historyColumn->addWidget(empty);
        return;
    }
    // Cards follow the order of the rows as read; nothing is sorted here.
    for (const SqlRow& row : m_messages)
        m_historyColumn->addWidget(messageCard(row, m_history));
}

// The label exists only when a finished, successful read gave no rows; while loading, after a
// failure or with cards shown, the result is an empty text.
QString TabMessage::emptyText() const
{
    auto* empty = m_history->findChild<PlainLabel*>(QStringLiteral("historiqueVide"));
    return empty ? empty->text() : QString();
}

int TabMessage::cardCount() const
{
    // Counts by the object name that messageCard sets, so the two must be changed together.
    return static_cast<int>(m_history->findChildren<QFrame*>(QStringLiteral("messageCard")).size());
}
