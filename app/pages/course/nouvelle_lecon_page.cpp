/*
 * Shows a form for creating a lesson or editing a stored one, and passes the result to a callback
 * that does the saving. The constructor first copies the lesson's period, date and media paths
 * into members, then builds the widgets from them, and last registers the fields with m_charge,
 * which remembers what was loaded. User input lands in the widgets or in m_date, m_periodeUuid and
 * m_medias; suivre() brings in newer stored values through m_charge. _enregistrer() gathers
 * everything into a LeconItem, together with a note of what changed. Picking a file and saving are
 * coroutines that may outlast the page, so each checks that it is still shown before touching
 * members again.
 */
#include "pages/course/nouvelle_lecon_page.h"

#include "pages/course/context_card.h"
#include "pages/course/cours_dates.h"
#include "pages/course/course_form_fields.h"
#include "pages/course/course_buttons.h"
#include "pages/course/course_header.h"
#include "pages/course/date_field_button.h"
#include "pages/course/media_slot.h"
#include "pages/course/periode_selector.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/labelled_field.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Builds a plain text box whose height is fixed from the font: with a line spacing of 16, five
// lines give 5 * 16 + 24 = 104 pixels, the 24 leaving room for padding and border. Longer text
// scrolls inside the box. It has no parent yet, so the caller must place it.
QPlainTextEdit* multiLine(const QString& name, const QString& text, int lines)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setPlainText(text);
    // Tab moves on to the next field instead of inserting a tab character, so the form can be
    // walked through by keyboard.
    edit->setTabChangesFocus(true);
    const int lineHeight = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(lines * lineHeight + 24);
    const ColorScheme& c = Theme::colors();
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 4px;"
                                       " padding: 6px 8px; color: %3; }"
                                       "QPlainTextEdit:focus { border: 2px solid %4; }")
                            .arg(Theme::css(c.surfaceContainerLowest), Theme::css(c.outline), Theme::css(c.onSurface),
                                 Theme::css(c.primary)));
    return edit;
}

} // namespace

NouvelleLeconPage::NouvelleLeconPage(std::optional<LeconItem> lecon, CoursItem cours, std::optional<QString> periodeUuid,
                                     std::optional<QString> periodeNom, Periodes periodes, bool integre,
                                     std::function<void()> onAnnuler, Enregistrement onEnregistre, QWidget* parent)
    : QWidget(parent), m_lecon(std::move(lecon)), m_cours(std::move(cours)), m_periodeNomArgument(std::move(periodeNom)),
      m_periodes(std::move(periodes)), m_onAnnuler(std::move(onAnnuler)), m_onEnregistre(std::move(onEnregistre))
{
    Q_UNUSED(integre);
    setObjectName(QStringLiteral("nouvelleLeconPage"));
    // The lesson's own period wins over the one passed in, which serves a new lesson or a stored
    // one without a period. The test reads m_lecon because the parameter has already been moved
    // from.
    m_periodeUuid = m_lecon && m_lecon->periodeUuid ? m_lecon->periodeUuid : periodeUuid;
    if (m_lecon) {
        m_date = CoursDates::parseDisplay(m_lecon->date);
        // Stops at whichever ends first, the slots or the stored list. An empty path leaves its
        // slot unset, so "no media" has a single form in m_medias.
        for (int i = 0; i < slotCount && i < m_lecon->medias.size(); ++i)
            if (!m_lecon->medias.at(i).isEmpty())
                m_medias[i] = m_lecon->medias.at(i);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The builders below read m_date, m_periodeUuid and m_lecon, so those must be settled before
    // this point.
    outer->addWidget(buildHeader());
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(16);
    m_contextLine = buildContextLine();
    column->addWidget(m_contextLine);
    column->addWidget(buildPanel());
    // Takes up the spare height, so the panel stays at the top of a tall window.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Needs the slots made by buildMediaColumn(). The fields are registered after it, once every
    // widget they read exists and shows its loaded value.
    refreshSlots();
    retenirChargement();
    // Tells what typing would be lost if the page were left: nothing while every field matches
    // what was loaded, otherwise a phrase naming the lesson.
    UnsavedTyping::declare(this, [this]() -> std::optional<QString> {
        if (!m_charge.anyChanged())
            return std::nullopt;
        // The title as typed comes first. If it was blanked, a stored lesson is named by the title
        // it was opened with, and a new one gets a general phrase.
        const QString titre = m_titre->text().trimmed();
        if (!titre.isEmpty())
            return QStringLiteral("de la leçon « %1 »").arg(titre);
        return m_lecon ? QStringLiteral("de la leçon « %1 »").arg(m_lecon->titre) : QStringLiteral("de la nouvelle leçon");
    });
}

// Registers the fields in the order of the champ constants: suivre() and _enregistrer() address
// them by position, so a field added or moved here must be moved in that enumeration too.
void NouvelleLeconPage::retenirChargement()
{
    m_charge.add(LoadedForm::of(m_titre));
    m_charge.add(LoadedForm::of(m_resume));
    m_charge.add(LoadedForm::of(m_contennu));
    m_charge.add(CourseFormFields::date(m_date, m_dateField));
    m_charge.add(CourseFormFields::periode(m_periodeUuid, m_periodeSelector));
    // The media slots have no single widget to read, so they are registered as a pair of
    // functions: one joins the paths into a text to compare, the other splits such a text back
    // into the slots.
    m_charge.add({[this] { return texteMedias(); },
                  [this](const QString& texte) {
                      const QStringList chemins = texte.split(QLatin1Char('\n'));
                      for (int i = 0; i < slotCount; ++i) {
                          // value() gives an empty string past the end of the list, so a text with
                          // fewer lines than slots clears the remaining ones.
                          const QString chemin = chemins.value(i);
                          m_medias[i] = chemin.isEmpty() ? std::nullopt : std::optional<QString>(chemin);
                      }
                      refreshSlots();
                  }});
}

// One line per slot, empty ones included, so position counts: with five slots, "a" in the first
// and "c" in the third give "a", an empty line, "c" and two more empty lines. Moving a file to
// another slot therefore shows as a change.
QString NouvelleLeconPage::texteMedias() const
{
    QStringList chemins;
    for (const std::optional<QString>& media : m_medias)
        chemins << media.value_or(QString());
    return chemins.join(QLatin1Char('\n'));
}

// Puts a stored list in the same shape as the slots' own text, padded with empty lines up to
// slotCount. Without the padding, a short list would differ from an untouched form.
QString NouvelleLeconPage::texteMedias(const QStringList& medias)
{
    QStringList chemins;
    for (int i = 0; i < slotCount; ++i)
        chemins << medias.value(i);
    return chemins.join(QLatin1Char('\n'));
}

// Offers each stored value to its field in m_charge, for a lesson read again while the form is
// open. Each value must be in the text form its field was registered with, hence the conversions
// for date, period and media.
void NouvelleLeconPage::suivre(const LeconItem& lecon)
{
    m_charge.follow(champTitre, lecon.titre);
    m_charge.follow(champResume, lecon.resume);
    m_charge.follow(champContenu, lecon.contennu);
    m_charge.follow(champDate, CourseFormFields::texteDate(lecon.date));
    m_charge.follow(champPeriode, lecon.periodeUuid.value_or(QString()));
    m_charge.follow(champMedias, texteMedias(lecon.medias));
}

QWidget* NouvelleLeconPage::buildHeader()
{
    return new CourseHeader({.backTooltip = QStringLiteral("Retour aux leçons"),
                             .backName = QStringLiteral("retour"),
                             .title = _isEdit() ? QStringLiteral("Modifier la leçon") : QStringLiteral("Nouvelle leçon"),
                             .titleName = QStringLiteral("formTitle"),
                             .margins = QMargins(16, 12, 16, 8),
                             .onBack = [this] {
                                 // The action may be empty, and calling an empty std::function
                                 // throws; the cancel button makes the same test.
                                 if (m_onAnnuler)
                                     m_onAnnuler();
                             }});
}

QWidget* NouvelleLeconPage::buildContextLine()
{
    const ColorScheme& c = Theme::colors();
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The name found in the list of periods is preferred; the name passed in covers a uuid that is
    // absent from it.
    const std::optional<QString> nom = _periodeNom(m_periodeUuid) ? _periodeNom(m_periodeUuid) : m_periodeNomArgument;
    if (_isEdit() && !m_periodes.isEmpty()) {
        // A period can be chosen when editing, provided there are periods to choose from. The
        // callback keeps m_periodeUuid current, which is what the save reads.
        m_periodeSelector = new PeriodeSelector(m_periodes, m_periodeUuid, [this](QString uuid) { m_periodeUuid = uuid; }, line);
        row->addWidget(m_periodeSelector, 1);
    } else if (nom || !m_periodes.isEmpty()) {
        row->addWidget(new ContextCard(MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, c.primary, 22), QString(),
                                       nom.value_or(QStringLiteral("Période non définie")), std::nullopt, line),
                       1);
    }
    // An empty course code becomes nullopt, so the card is told there is no code instead of being
    // given a blank one.
    const std::optional<QString> code = m_cours.code().isEmpty() ? std::nullopt : std::optional<QString>(m_cours.code());
    row->addWidget(new ContextCard(MaterialIcon::pixmap(MaterialIcon::Kind::book, c.primary, 22), QString(), m_cours.nom, code, line),
                   1);
    return line;
}

QWidget* NouvelleLeconPage::buildPanel()
{
    const ColorScheme& c = Theme::colors();
    m_panel = new QFrame;
    m_panel->setObjectName(QStringLiteral("leconPanel"));
    // The rule is tied to the object name so that the border and background stay on the panel and
    // do not cascade to the frames inside it.
    m_panel->setStyleSheet(QStringLiteral("QFrame#leconPanel { border: 1px solid %1; border-radius: 16px; background: %2; }")
                               .arg(Theme::css(c.outlineVariant), Theme::css(c.surface)));
    // Starts stacked; placeColumns() switches the direction once the page has a real width.
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, m_panel);
    m_columns->setContentsMargins(20, 20, 20, 20);
    m_columns->setSpacing(16);
    m_columns->addWidget(buildFieldsColumn(), 1);
    m_columns->addWidget(buildMediaColumn(), 1);
    return m_panel;
}

QWidget* NouvelleLeconPage::buildFieldsColumn()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Spaces alone count as no title, in line with the trimming done on save. The check runs
    // through validate() in _enregistrer().
    m_titre = new TextFormField({.label = QStringLiteral("Titre *"), .validator = [](const QString& text) {
                                     return text.trimmed().isEmpty()
                                                ? std::optional<QString>(QStringLiteral("Le titre est obligatoire."))
                                                : std::nullopt;
                                 }},
                                holder);
    m_titre->setObjectName(QStringLiteral("titre"));
    m_titre->setText(m_lecon ? m_lecon->titre : QString());
    column->addWidget(m_titre);
    m_dateField = new DateFieldButton(QStringLiteral("Date de la leçon"), holder);
    m_dateField->setObjectName(QStringLiteral("dateLecon"));
    m_dateField->setDate(m_date);
    connect(m_dateField, &DateFieldButton::dateChosen, this, [this](QDate date) { m_date = date; });
    column->addWidget(m_dateField);
    m_resume = multiLine(QStringLiteral("resume"), m_lecon ? m_lecon->resume : QString(), 5);
    column->addWidget(LabelledField::wrap(QStringLiteral("Résumé"), m_resume));
    m_contennu = multiLine(QStringLiteral("contenu"), m_lecon ? m_lecon->contennu : QString(), 9);
    column->addWidget(LabelledField::wrap(QStringLiteral("Contenu"), m_contennu));
    column->addStretch(1);
    return holder;
}

QWidget* NouvelleLeconPage::buildMediaColumn()
{
    const ColorScheme& c = Theme::colors();
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = new PlainLabel(QStringLiteral("Médias"), holder);
    title->setFont(Theme::titleMedium());
    column->addWidget(title);
    auto* hint = new PlainLabel(QStringLiteral("Ajoutez jusqu'à 5 photos ou fichiers."), holder);
    hint->setFont(Theme::bodySmall());
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant)));
    column->addWidget(hint);
    for (int numero = 1; numero <= slotCount; ++numero) {
        // Makes the click handler for one slot and one source. Number and action are captured by
        // value because the handler runs long after this loop has ended.
        const auto pick = [this, numero](_MediaAction action) {
            return [this, numero, action] {
                UnawaitedTask::start(_choisirMedia(numero, action));
            };
        };
        auto* slot = new MediaSlot(numero, {pick(_MediaAction::gallery), pick(_MediaAction::file),
                                            [this, numero] { _supprimerMedia(numero); }},
                                   holder);
        // Appended in slot order, so index i here is slot i + 1 and matches index i of m_medias;
        // refreshSlots() relies on that.
        m_slots << slot;
        column->addWidget(slot);
    }
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    m_cancel = CourseButtons::outlined(QStringLiteral("Annuler"), MaterialIcon::icon(MaterialIcon::Kind::clear, c.primary, 18),
                                       holder);
    m_cancel->setObjectName(QStringLiteral("annuler"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onAnnuler)
            m_onAnnuler();
    });
    m_save = CourseButtons::filled(QStringLiteral("Enregistrer"),
                                   MaterialIcon::icon(MaterialIcon::Kind::check, c.onPrimary, 18), holder);
    m_save->setObjectName(QStringLiteral("enregistrer"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        UnawaitedTask::start(_enregistrer());
    });
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addSpacing(6);
    column->addLayout(actions);
    column->addStretch(1);
    return holder;
}

// Reads the direction from the layout itself, so there is no separate flag to keep in step.
bool NouvelleLeconPage::isTwoColumns() const
{
    return m_columns->direction() == QBoxLayout::LeftToRight;
}

void NouvelleLeconPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeColumns();
}

void NouvelleLeconPage::placeColumns()
{
    // The panel's own width: the body's margins are taken off the page's.
    const int available = width() - 32;
    // The 32 is the body's left and right margins of 16 each: a page 800 wide leaves 768 to
    // compare with twoColumnsWidth. When the direction already fits, the method stops, so an
    // ordinary resize does not disturb the layout.
    const QBoxLayout::Direction direction = available >= twoColumnsWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_columns->direction() == direction)
        return;
    m_columns->setDirection(direction);
    // The scrolled body was sized for the other direction already: size it again.
    m_scroll->setWidgetResizable(true);
}

// Gives nullopt both for no uuid and for one that is not in the list, which lets the caller fall
// back on another name.
std::optional<QString> NouvelleLeconPage::_periodeNom(const std::optional<QString>& periodeUuid) const
{
    if (!periodeUuid)
        return std::nullopt;
    for (const Periode& periode : m_periodes)
        if (periode.uuid == *periodeUuid)
            return periode.nom;
    return std::nullopt;
}

QString NouvelleLeconPage::_dateDisplay() const
{
    return CoursDates::display(m_date);
}

QString NouvelleLeconPage::_dateForStorage() const
{
    return CoursDates::forStorage(m_date);
}

QCoro::Task<void> NouvelleLeconPage::_choisirMedia(int numero, _MediaAction action)
{
    // Slots are numbered from 1 while m_medias counts from 0: slot 3 is index 2, and a number
    // outside 1 to slotCount is ignored.
    if (numero < 1 || numero > slotCount)
        co_return;
    // Taken before the wait, because the page may be closed while the picker is open.
    const StillShown shown(this);
    std::optional<QString> path;
    try {
        if (action == _MediaAction::gallery)
            path = co_await ImagePicker::pickImagePath(this);
        else
            path = co_await FilePicker::pickFile(this);
    } catch (...) {
        path.reset();  // a failing picker leaves the slot as it was
    }
    // The page is tested first, since the lines below touch its members. No path means nothing was
    // picked, and the slot keeps its content.
    if (!shown || !path)
        co_return;
    m_medias[numero - 1] = *path;
    refreshSlots();
}

void NouvelleLeconPage::_supprimerMedia(int numero)
{
    if (numero < 1 || numero > slotCount)
        return;
    // Empties this slot without shifting the later ones; the gap closes when the lesson is saved.
    m_medias[numero - 1].reset();
    refreshSlots();
}

void NouvelleLeconPage::refreshSlots()
{
    for (int i = 0; i < m_slots.size(); ++i)
        m_slots.at(i)->setPath(m_medias.at(i));
}

void NouvelleLeconPage::refreshSaving()
{
    m_save->setEnabled(!m_enregistrement);
}

QCoro::Task<void> NouvelleLeconPage::_enregistrer()
{
    if (m_enregistrement)
        co_return;
    // Takes the date the field shows at the moment of saving, since _dateForStorage() reads m_date
    // and not the widget.
    m_date = m_dateField->date();
    if (!m_titre->validate())
        co_return;
    // Filled in completely even for an edit; the modifications passed beside it tell which parts
    // the user touched.
    LeconItem lecon;
    lecon.titre = m_titre->text().trimmed();
    lecon.resume = m_resume->toPlainText().trimmed();
    lecon.contennu = m_contennu->toPlainText().trimmed();
    lecon.date = _dateForStorage();
    // A stored lesson keeps its number; a new one is handed over with 0.
    lecon.numero = m_lecon ? m_lecon->numero : 0;
    // Empty slots are skipped, so files in slots 1 and 3 become a list of two, and opening that
    // list again fills slots 1 and 2.
    for (const std::optional<QString>& media : m_medias)
        if (media)
            lecon.medias << *media;
    lecon.periodeUuid = m_periodeUuid;
    // A stored lesson writes only what the user changed: the rest keeps what the store holds.
    Modifications modifications{lecon.titre, lecon.resume, lecon.contennu};
    if (_isEdit())
        modifications = {m_charge.typed(champTitre),  m_charge.typed(champResume), m_charge.typed(champContenu),
                         m_charge.changed(champDate), m_charge.changed(champPeriode), m_charge.changed(champMedias)};
    if (!m_onEnregistre)
        co_return;
    const StillShown shown(this);
    // The save buttons wait for the write: a second press would write the lesson twice.
    m_enregistrement = true;
    refreshSaving();
    // The callback answers whether the lesson was saved. The page may be gone by then, so shown is
    // tested before any member is used.
    const bool enregistree = co_await m_onEnregistre(lecon, modifications);
    // After a successful save the button stays disabled, so the same form cannot be sent again.
    // After a refused one it is enabled below, with the typed content still in place for another
    // try.
    if (!shown || enregistree)
        co_return;
    m_enregistrement = false;
    refreshSaving();
}
