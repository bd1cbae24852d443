/*
 * Keeps a queue of waiting messages and at most one on display, drawn in a child widget laid over
 * the bottom of its window. Showing one moves it from the queue into m_current, builds its row,
 * places it and starts a single-shot timer, whose end hides it and takes up the next. Placing and
 * painting both do nothing while m_current is empty.
 */
#include "platform/ui/scaffold_messenger.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
constexpr int floatingMargin = 16;
constexpr int fixedMaxWidth = 100000;
}

// Turns null by itself when the messenger is destroyed, so windowMessenger() never returns a
// dangling pointer.
QPointer<ScaffoldMessenger> ScaffoldMessenger::s_windowMessenger;

ScaffoldMessenger* ScaffoldMessenger::windowMessenger()
{
    return s_windowMessenger.data();
}

void ScaffoldMessenger::setWindowMessenger(ScaffoldMessenger* messenger)
{
    s_windowMessenger = messenger;
}

ScaffoldMessenger::ScaffoldMessenger(QWidget* window) : QWidget(window), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ScaffoldMessenger::hideCurrentSnackBar);
    window->installEventFilter(this);
    hide();
}

void ScaffoldMessenger::showSnackBar(const SnackBarMessage& message)
{
    m_queue.enqueue(message);
    // While a message is up the new one only waits: hideCurrentSnackBar() reaches it in its turn.
    if (!m_current)
        showNext();
}

void ScaffoldMessenger::hideCurrentSnackBar()
{
    m_timer->stop();
    m_current.reset();
    hide();
    showNext();
}

void ScaffoldMessenger::clearSnackBars()
{
    // Emptied directly, since hideCurrentSnackBar() would bring up the next waiting message.
    m_queue.clear();
    m_timer->stop();
    m_current.reset();
    hide();
}

void ScaffoldMessenger::showNext()
{
    if (m_queue.isEmpty())
        return;
    m_current = m_queue.dequeue();
    rebuild();
    place();
    show();
    raise();
    m_timer->start(m_current->durationMs);
    Q_EMIT snackBarShown(*m_current);
}

void ScaffoldMessenger::rebuild()
{
    // Deleting the old row also takes it out of the outer layout, which is created for the first
    // message and reused afterwards.
    delete m_content;
    m_content = new QWidget(this);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    const bool standard = !m_current->background.has_value();
    const QColor textColor = standard ? Theme::colors().inverseOnSurface : QColor(Qt::white);
    if (m_current->icon) {
        auto* icon = new QLabel(m_content);
        icon->setPixmap(MaterialIcon::pixmap(*m_current->icon, Qt::white, 18));
        icon->setFixedSize(18, 18);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* text = new PlainLabel(m_current->text, m_content);
    text->setObjectName(QStringLiteral("snackBarText"));
    text->setWordWrap(true);
    text->setFont(Theme::bodyMedium());
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, textColor);
    text->setPalette(palette);
    row->addWidget(text, 1);
    auto* outer = layout() ? static_cast<QHBoxLayout*>(layout()) : new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
}

void ScaffoldMessenger::place()
{
    QWidget* window = parentWidget();
    if (!window || !m_current)
        return;
    const int margin = m_current->floating ? floatingMargin : 0;
    const int width = qMin(window->width() - 2 * margin, fixedMaxWidth);
    // The wrapped text sets the height, with 48 as the least. Floating in a window of 800 by 600,
    // the width is 800 - 32 = 768 and a row 48 high starts at y = 600 - 48 - 16 = 536. A row with
    // no height for that width uses its size hint.
    const int height = m_content ? m_content->heightForWidth(width) : 48;
    const int h = qMax(48, height > 0 ? height : m_content->sizeHint().height());
    setGeometry(margin, window->height() - h - margin, width, h);
}

bool ScaffoldMessenger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // A widget added to the window later is stacked above this one. The event comes while the
    // child is still being added, so the raise waits for the next turn of the event loop.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible())
        QTimer::singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(watched, event);
}

void ScaffoldMessenger::paintEvent(QPaintEvent*)
{
    if (!m_current)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_current->background.value_or(Theme::colors().inverseSurface));
    painter.drawRoundedRect(rect(), m_current->floating ? 4 : 0, m_current->floating ? 4 : 0);
}
