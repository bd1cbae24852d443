/*
 * Takes one search of the join wizard from typed text to displayed outcome. The constructor lays
 * out the controls; Enter or the search button starts _lancerRecherche, which asks the derived
 * step for a refusal or a path, sends the request and hands the answer back through takeResults or
 * clearResults. _buildResultats then picks what the result area shows from m_chargement,
 * m_rechercheEffectuee and hasResults(). The constructor leaves that area empty, so the first
 * _buildResultats call is what fills it.
 */
#include "pages/join_school/search_step.h"

#include "pages/join_school/search_records.h"
#include "platform/core/error_text.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "services/api_client.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

JoinWizardSearchStep::JoinWizardSearchStep(Texts texts, const QString& text,
                                           std::function<void(const QString&)> onTextChanged, QWidget* parent)
    : QWidget(parent), m_texts(std::move(texts))
{
    const ColorScheme& colors = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(10);
    if (!m_texts.intro.isEmpty()) {
        auto* intro = new PlainLabel(m_texts.intro, this);
        intro->setWordWrap(true);
        column->addWidget(intro);
    }

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_field = new QLineEdit(text, this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(m_texts.hint);
    m_field->setMinimumHeight(48);
    m_field->addAction(QIcon(m_texts.fieldIcon), QLineEdit::LeadingPosition);
    m_clear = new QToolButton(m_field);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setIcon(MaterialIcon::icon(MaterialIcon::Kind::clear, colors.onSurfaceVariant, 20));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    // The field received its text before textChanged was connected, so the first visibility is set
    // by hand; later changes go through the handler below.
    m_clear->setVisible(!text.isEmpty());
    auto* fieldRow = new QHBoxLayout(m_field);
    fieldRow->setContentsMargins(0, 0, 8, 0);
    fieldRow->addStretch(1);
    fieldRow->addWidget(m_clear);
    // Keeps the typed text from running under the clear button, which lies inside the field at its
    // right end.
    m_field->setTextMargins(0, 0, 32, 0);
    searchRow->addWidget(m_field, 1);

    m_search = new BusyButton(QString(), this);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setToolTip(QStringLiteral("Rechercher"));
    m_search->setIcon(MaterialIcon::icon(MaterialIcon::Kind::search, colors.onPrimary, 22));
    m_search->setFixedSize(52, 48);
    m_search->setStyleSheet(QStringLiteral("QPushButton { padding: 0; border-radius: 12px; }"));
    m_search->setRingColor(colors.onPrimary);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_erreurLabel = new PlainLabel(QString(), this);
    m_erreurLabel->setObjectName(QStringLiteral("erreurLabel"));
    m_erreurLabel->setWordWrap(true);
    m_erreurLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.error)));
    m_erreurLabel->hide();
    column->addWidget(m_erreurLabel);

    m_resultArea = new QVBoxLayout;
    m_resultArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_resultArea, 1);

    // Emptying the field with the clear button comes through here too, so the callback also hears
    // the empty text. The test is needed because calling an empty std::function throws.
    connect(m_field, &QLineEdit::textChanged, this, [this, onTextChanged](const QString& value) {
        m_clear->setVisible(!value.isEmpty());
        if (onTextChanged)
            onTextChanged(value);
    });
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { UnawaitedTask::start(_lancerRecherche()); });
    connect(m_search, &QPushButton::clicked, this, [this] { UnawaitedTask::start(_lancerRecherche()); });
}

// Keeps the stored error and the label in step. Only nullopt hides the line; an empty but present
// string would show a blank one.
void JoinWizardSearchStep::setErreur(std::optional<QString> erreur)
{
    m_erreur = std::move(erreur);
    m_erreurLabel->setText(m_erreur.value_or(QString()));
    m_erreurLabel->setVisible(m_erreur.has_value());
}

// The flag must change before the redraw, which reads it. For the same reason, results have to be
// in place before this is called with false.
void JoinWizardSearchStep::setChargement(bool chargement)
{
    m_chargement = chargement;
    m_search->setBusy(chargement);
    _buildResultats();
}

QCoro::Task<void> JoinWizardSearchStep::_lancerRecherche()
{
    // Enter can still be pressed while a request is running. The flag is raised below before the
    // first co_await, so two requests of one step never overlap.
    if (m_chargement)
        co_return;
    const QString text = m_field->text().trimmed();
    // A refusal changes only the error line: earlier results and m_rechercheEffectuee stay as they
    // were.
    if (const std::optional<QString> refusal = refusalBeforeSending(text)) {
        setErreur(refusal);
        co_return;
    }
    m_field->clearFocus();
    // Set before the outcome is known, so a failed search that leaves no results shows the "no
    // result" text under its error, not the idle one.
    m_rechercheEffectuee = true;
    setErreur(std::nullopt);
    setChargement(true);
    // Created before the wait because the view may go while the answer is on its way; after
    // co_await it is tested before any member is touched.
    StillShown alive(this);
    try {
        const JsonResponse response = co_await ApiClient::instance().get(pathFor(text));
        if (!alive)
            co_return;
        // takeResults may throw on a malformed member; the catch below then clears whatever it had
        // already stored.
        if (JoinWizardSearchRecords::answerCounts(response)) {
            takeResults(JoinWizardSearchRecords::dataObjects(response));
        } else {
            clearResults();
            setErreur(JoinWizardSearchRecords::serverErrorLine(response));
        }
    } catch (const std::exception& error) {
        if (alive) {
            clearResults();
            setErreur(QStringLiteral("Erreur réseau : ") + errorText(error));
        }
    }
    // Success, server error and exception all end here, after results and error are set, so this
    // redraw shows the final state.
    if (alive)
        setChargement(false);
}

// The stretches of 1 above and 2 below split the free height in thirds: with 300 spare pixels, 100
// lie above the message and 200 below. A null icon adds no picture.
QWidget* JoinWizardSearchStep::centredMessage(const QPixmap& icon, const QString& text)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    if (!icon.isNull()) {
        auto* picture = new QLabel(box);
        picture->setPixmap(icon);
        picture->setAlignment(Qt::AlignCenter);
        column->addWidget(picture);
    }
    auto* line = new PlainLabel(text, box);
    line->setObjectName(QStringLiteral("resultMessage"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
    column->addWidget(line);
    column->addStretch(2);
    return box;
}

void JoinWizardSearchStep::_buildResultats()
{
    // deleteLater waits for the event loop, so the old content is hidden at once to keep it from
    // showing beside the new. The delay also lets a widget inside the old content trigger this
    // redraw from its own signal.
    if (m_resultContent) {
        m_resultContent->hide();
        m_resultContent->deleteLater();
    }
    // The order of the cases matters: loading covers older results, and the idle text gives way
    // for good once a search has been sent.
    if (m_chargement) {
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->addWidget(new ProgressRing(36, 3.5, Theme::colors().primary, box), 0, Qt::AlignHCenter | Qt::AlignTop);
        column->addStretch(1);
        m_resultContent = box;
    } else if (!m_rechercheEffectuee) {
        m_resultContent = centredMessage(m_texts.idleIcon, m_texts.idle);
    } else if (!hasResults()) {
        m_resultContent = centredMessage(QPixmap(), m_texts.noResult);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("resultList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* listBox = new QWidget(scroll);
        auto* list = new QVBoxLayout(listBox);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(4);
        addResultLines(list);
        // Keeps a short list at the top instead of spreading its lines over the whole height.
        list->addStretch(1);
        scroll->setWidget(listBox);
        m_resultContent = scroll;
    }
    m_resultArea->addWidget(m_resultContent);
}
