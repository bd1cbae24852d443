/*
 * Creates or edits one evaluation together with its pupils' marks. The constructor shows the
 * header and a loading ring, then _initialiser() reads the types, pupils and stored marks and puts
 * up either the form or a failure text. m_charge remembers the loaded values: it tells whether
 * there is unsaved typing, lets suivreLeStore() bring in newer stored values, and limits an update
 * to the changed fields. _enregistrer() validates, writes and hands the result to the callback.
 * The coroutines check that the page still exists after waiting, before they touch it.
 */
#include "pages/course/nouvelle_evaluation_page.h"

#include "models/eleves_exemple.h"
#include "pages/course/ajout_type_evaluation_dialog.h"
#include "pages/course/context_card.h"
#include "pages/course/cote_field.h"
#include "pages/course/cote_text.h"
#include "pages/course/cours_dates.h"
#include "pages/course/cours_messages.h"
#include "pages/course/course_buttons.h"
#include "pages/course/course_form_fields.h"
#include "pages/course/course_header.h"
#include "pages/course/date_field_button.h"
#include "pages/course/grille_cotes.h"
#include "pages/course/periode_selector.h"
#include "pages/course/sideways_scroll.h"
#include "platform/core/error_text.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"
#include "store/app_database.h"
#include "widgets/state_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both a missing entry and an entry without a mark return none; found tells them apart. When a key
// occurs twice, the first entry wins.
std::optional<double> markUnder(const Cotes& cotes, const QString& key, bool& found)
{
    for (const auto& [cle, valeur] : cotes) {
        if (cle == key) {
            found = true;
            return valeur;
        }
    }
    found = false;
    return std::nullopt;
}

QString muted()
{
    return QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant));
}

// The loading ring and the failure text stand a third of the way down.
const StateFrame::Placement kHigher{.stretchBelow = 2};

EleveItem eleveFromRow(const SqlRow& row)
{
    EleveItem eleve;
    eleve.nom = row.textOr(QStringLiteral("nom"));
    eleve.postnom = row.textOr(QStringLiteral("postnom"));
    eleve.prenom = row.textOr(QStringLiteral("prenom"));
    eleve.sexe = row.textOr(QStringLiteral("sexe"));
    // Kept optional, unlike the names, because cleCote() falls back on the full name when a pupil
    // has no uuid.
    eleve.uuid = row.text(QStringLiteral("uuid"));
    return eleve;
}

} // namespace

NouvelleEvaluationPage::NouvelleEvaluationPage(Config config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)),
      m_matiere(new TextFormField({.label = QStringLiteral("Matière *"), .validator = [](const QString& text) {
                                       return text.trimmed().isEmpty()
                                                  ? std::optional<QString>(QStringLiteral("La matière est obligatoire."))
                                                  : std::nullopt;
                                   }})),
      m_maximum(new TextFormField({.label = QStringLiteral("Maximum *"), .validator = [](const QString& text) {
                                       // The blank case is tested first, so an empty field is
                                       // reported as required and not as an invalid number.
                                       if (text.trimmed().isEmpty())
                                           return std::optional<QString>(QStringLiteral("Le maximum est obligatoire."));
                                       if (!CoteText::lire(text))
                                           return std::optional<QString>(QStringLiteral("Entrez un nombre valide."));
                                       return std::optional<QString>();
                                   }}))
{
    setObjectName(QStringLiteral("nouvelleEvaluationPage"));
    // Nothing counts as typed before the form is loaded: the loaded form is empty till then.
    UnsavedTyping::declare(this, [this]() -> std::optional<QString> {
        if (!m_charge.anyChanged())
            return std::nullopt;
        // Uses the subject as it stands in the field now: "Algèbre" gives "de l'évaluation «
        // Algèbre »", a blank one the general wording.
        const QString matiere = m_matiere->text().trimmed();
        return matiere.isEmpty() ? QStringLiteral("de la nouvelle évaluation")
                                 : QStringLiteral("de l'évaluation « %1 »").arg(matiere);
    });
    // Kept out of sight until the loaded form takes them.
    for (TextFormField* field : {m_matiere, m_maximum}) {
        // Both fields were created without a parent. The page owns them from here, so they are
        // also destroyed with it when the load fails and no form takes them.
        field->setParent(this);
        field->hide();
    }
    const std::optional<EvaluationItem>& evaluation = m_config.evaluation;
    m_matiere->setObjectName(QStringLiteral("matiere"));
    m_matiere->setText(evaluation ? evaluation->matiere : QString());
    m_maximum->setObjectName(QStringLiteral("maximum"));
    m_maximum->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_maximum->setText(evaluation ? CoteText::ecrire(evaluation->maximum) : QStringLiteral("20"));
    // The evaluation's own period comes first; the configured one serves a new evaluation, or one
    // that has no period.
    m_periodeUuid = evaluation && evaluation->periodeUuid ? evaluation->periodeUuid : m_config.periodeUuid;
    if (evaluation)
        m_date = CoursDates::parseDisplay(evaluation->date);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());
    auto* bodyHolder = new QWidget(this);
    m_body = new QStackedLayout(bodyHolder);
    m_body->addWidget(StateFrame::loading(40, 4, kHigher));
    outer->addWidget(bodyHolder, 1);
    // Needs the header's save button, made in buildHeader(). m_save does not exist yet, and
    // refreshButtons() allows for that.
    refreshButtons();
    // Started last: the load switches the pages of m_body and refreshes the buttons, so both must
    // exist by then.
    UnawaitedTask::start(_initialiser());
}

QWidget* NouvelleEvaluationPage::buildHeader()
{
    const ColorScheme& c = Theme::colors();
    auto* header = new CourseHeader(
        {.backTooltip = QStringLiteral("Retour au cours"),
         .backName = QStringLiteral("retour"),
         .title = m_config.evaluation ? QStringLiteral("Modifier l'évaluation") : QStringLiteral("Nouvelle évaluation"),
         .titleName = QStringLiteral("formTitle"),
         .subtitle = m_config.cours.nom,
         .margins = QMargins(16, 12, 16, 8),
         .onBack = [this] {
             // The callback may be empty, and calling an empty std::function throws.
             if (m_config.onAnnuler)
                 m_config.onAnnuler();
         }});
    m_headerSave = CourseButtons::filled(QStringLiteral("Enregistrer"),
                                         MaterialIcon::icon(MaterialIcon::Kind::check, c.onPrimary, 18), header);
    m_headerSave->setObjectName(QStringLiteral("enregistrerEnTete"));
    connect(m_headerSave, &QPushButton::clicked, this, [this] {
        UnawaitedTask::start(_enregistrer());
    });
    // This button is on screen before the form is loaded; refreshButtons() keeps it disabled until
    // then.
    header->row()->addWidget(m_headerSave);
    return header;
}

QString NouvelleEvaluationPage::cleCote(const EleveItem& eleve)
{
    // The key under which a mark is written. texteCote() looks marks up by the same two keys, uuid
    // first and then full name.
    return eleve.uuid ? *eleve.uuid : eleve.nomComplet();
}

QString NouvelleEvaluationPage::texteCote(const EleveItem& eleve, const Cotes& stockees, const Cotes& propres)
{
    bool found = false;
    std::optional<double> mark;
    // The search stops at the first entry found, even one without a mark: a pupil whose uuid is
    // stored with none shows an empty field, and an older mark under the name is not brought back.
    // The evaluation's own marks are tried last.
    if (eleve.uuid)
        mark = markUnder(stockees, *eleve.uuid, found);
    if (!found)
        mark = markUnder(stockees, eleve.nomComplet(), found);
    if (!found)
        mark = markUnder(propres, eleve.nomComplet(), found);
    return found && mark ? CoteText::ecrire(*mark) : QString();
}

QCoro::Task<void> NouvelleEvaluationPage::_initialiser()
{
    const StillShown shown(this);
    // A copy, because the page and its config may be destroyed while the queries run.
    const Config config = m_config;
    // Results are gathered in locals and moved to the members after every read has succeeded, so a
    // failure midway leaves no half-loaded state.
    QList<TypeEval> types;
    QList<EleveItem> eleves;
    Cotes stockees;
    try {
        const SqlRows rows = co_await AppDatabase::instance().getTypesEvaluationByEcole(config.ecoleUuid);
        for (const SqlRow& row : rows)
            types << TypeEval{row.textOr(QStringLiteral("uuid")), row.textOr(QStringLiteral("nom"))};
        // Both the class and the year are needed to query pupils; the room merely narrows the
        // query. Lacking either, the example pupils are listed.
        if (config.classeUuid && config.anneeUuid) {
            const SqlRows students = co_await AppDatabase::instance().getElevesByClasseEtAnnee(
                {.anneeScolaireUuid = *config.anneeUuid, .classeUuid = *config.classeUuid, .salleUuid = config.salleUuid});
            for (const SqlRow& row : students)
                eleves << eleveFromRow(row);
        } else {
            eleves = elevesExemple();
        }
        // A new evaluation has no stored marks to read, so the list stays empty.
        if (config.evaluation && config.evaluation->uuid)
            stockees = co_await AppDatabase::instance().getCotesByEvaluation(*config.evaluation->uuid);
    } catch (...) {
        // The text is made here because current_exception() gives the error only while it is being
        // handled.
        const QString text = QStringLiteral("Impossible de charger l'évaluation : ") + errorText(std::current_exception());
        if (shown)
            showLoadFailure(text);
        // m_chargement is left set, which keeps the save buttons disabled after a failed load.
        co_return;
    }
    if (!shown)
        co_return;
    const Cotes propres = config.evaluation ? config.evaluation->cotes : Cotes{};
    // One field per listed student, even when two share a full name.
    QStringList textesCotes;
    // The texts follow the order of the pupils; the grid receives both lists side by side.
    for (const EleveItem& eleve : eleves)
        textesCotes << texteCote(eleve, stockees, propres);
    m_types = types;
    m_eleves = eleves;
    m_typeUuid.reset();
    m_typeNom.reset();
    // The type is matched by name, and the first match is taken. With the types "Devoir" and
    // "Examen", "Examen" selects itself, while an unknown "Oral" falls to "Devoir" through the
    // test below.
    if (config.evaluation)
        for (const TypeEval& type : types)
            if (type.nom == config.evaluation->typeNom) {
                m_typeUuid = type.uuid;
                m_typeNom = type.nom;
                break;
            }
    if (!m_typeUuid && !types.isEmpty()) {
        m_typeUuid = types.first().uuid;
        m_typeNom = types.first().nom;
    }
    m_chargement = false;
    // buildForm() reads the pupils, the types and the chosen type, so these members are set before
    // it.
    QWidget* form = buildForm(textesCotes);
    m_body->addWidget(form);
    m_body->setCurrentWidget(form);
    // Has to follow buildForm(), which creates the date field, the period selector and the grid
    // registered there.
    retenirChargement();
    refreshButtons();
}

void NouvelleEvaluationPage::retenirChargement()
{
    // A fresh form drops earlier entries. The order of the add() calls must match the champ
    // indexes used in suivreLeStore() and modification(), with the marks last because their number
    // varies.
    m_charge = LoadedForm();
    m_charge.add(LoadedForm::of(m_matiere));
    m_charge.add(LoadedForm::of(m_maximum));
    m_charge.add(CourseFormFields::date(m_date, m_dateField));
    m_charge.add(CourseFormFields::periode(m_periodeUuid, m_periodeSelector));
    // The type has no text field, so its entry is a pair of functions: one reads the chosen uuid,
    // empty when there is none, and the other selects a type by uuid.
    m_charge.add({[this] { return m_typeUuid.value_or(QString()); }, [this](const QString& uuid) { choisirType(uuid); }});
    // The grid is null when no pupil is listed; no mark is registered then.
    if (m_grille)
        for (CoteField* field : m_grille->fields())
            m_charge.add(LoadedForm::of(field->field()));
}

QCoro::Task<void> NouvelleEvaluationPage::suivreLeStore()
{
    const Config config = m_config;
    // Goes on just for a loaded form that edits a stored evaluation, with the course and year ids
    // the query needs. A new evaluation has nothing in the store to follow.
    if (m_chargement || m_echecChargement || !config.evaluation || !config.evaluation->uuid || !config.cours.coursUuid
        || !config.cours.anneeUuid)
        co_return;
    const StillShown shown(this);
    const QString uuid = *config.evaluation->uuid;
    const SqlRows rows = co_await AppDatabase::instance().getEvaluationsByCours(
        {.anneeScolaireUuid = *config.cours.anneeUuid, .coursUuid = *config.cours.coursUuid});
    const Cotes stockees = co_await AppDatabase::instance().getCotesByEvaluation(uuid);
    // Either query may have outlasted the page; m_charge and m_eleves are members and must not be
    // read after that.
    if (!shown)
        co_return;
    const auto ligne = std::find_if(rows.begin(), rows.end(), [&](const SqlRow& row) { return row.text(QStringLiteral("uuid")) == uuid; });
    // When the evaluation is no longer among the course's rows, the form keeps what it shows.
    if (ligne == rows.end())
        co_return;
    m_charge.follow(champMatiere, ligne->textOr(QStringLiteral("matiere")));
    // A row without a maximum leaves the field as it is.
    if (const std::optional<double> maximum = ligne->real(QStringLiteral("maximum")))
        m_charge.follow(champMaximum, CoteText::ecrire(*maximum));
    m_charge.follow(champDate,
                    CourseFormFields::texteDate(CoursDates::formatDate(ligne->text(QStringLiteral("date_evaluation")))));
    m_charge.follow(champPeriode, ligne->textOr(QStringLiteral("periode_uuid")));
    // typePour() falls back on the first type just as the load does, so a type name that is not
    // listed gives the same choice both times.
    m_charge.follow(champType, typePour(ligne->textOr(QStringLiteral("type_nom"))).value_or(QString()));
    // Index i is the pupil's place in the list. The text comes from texteCote(), as at load, so an
    // unchanged mark gives the same text again.
    for (int i = 0; i < m_eleves.size(); ++i)
        m_charge.follow(champCotes + i, texteCote(m_eleves.at(i), stockees, config.evaluation->cotes));
}

void NouvelleEvaluationPage::showLoadFailure(const QString& text)
{
    // Recorded as well as shown: suivreLeStore() tests it and leaves a failed page alone.
    m_echecChargement = text;
    QWidget* holder = new StateFrame(
        StateFrame::text(text, {.objectName = QStringLiteral("echecChargement"), .color = Theme::colors().error}), kHigher);
    m_body->addWidget(holder);
    m_body->setCurrentWidget(holder);
    refreshButtons();
    // The failure is both left on the page and announced through the messages.
    CoursMessages::echec(text);
}

QWidget* NouvelleEvaluationPage::buildForm(const QStringList& textesCotes)
{
    const ColorScheme& c = Theme::colors();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(16);
    column->addWidget(buildContextRow());
    column->addWidget(buildFieldsRow());
    m_matiere->setParent(content);
    // setParent() hides a widget, and the constructor had hidden this one too, so it must be shown
    // again.
    m_matiere->show();
    column->addWidget(m_matiere);
    auto* heading = new PlainLabel(QStringLiteral("Cotes des élèves"), content);
    heading->setFont(Theme::titleMedium());
    column->addWidget(heading);
    auto* hint = new PlainLabel(QStringLiteral("Laissez vide si la cote n'est pas encore disponible."), content);
    hint->setFont(Theme::bodySmall());
    hint->setStyleSheet(muted());
    column->addWidget(hint);
    // With no pupil, m_grille stays null; validation, saving and registration each test for that.
    if (m_eleves.isEmpty()) {
        auto* none = new PlainLabel(QStringLiteral("Aucun élève trouvé."), content);
        none->setObjectName(QStringLiteral("aucunEleve"));
        column->addWidget(none);
    } else {
        m_grille = new GrilleCotes(m_eleves, textesCotes, content);
        column->addWidget(m_grille);
    }
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    QPushButton* cancel = CourseButtons::outlined(QStringLiteral("Annuler"),
                                                  MaterialIcon::icon(MaterialIcon::Kind::clear, c.primary, 18), content);
    cancel->setObjectName(QStringLiteral("annuler"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_config.onAnnuler)
            m_config.onAnnuler();
    });
    // This second save button exists from here on; _initialiser() calls refreshButtons() after the
    // form is built, which sets its state.
    m_save = CourseButtons::filled(QStringLiteral("Enregistrer"),
                                   MaterialIcon::icon(MaterialIcon::Kind::check, c.onPrimary, 18), content);
    m_save->setObjectName(QStringLiteral("enregistrer"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        UnawaitedTask::start(_enregistrer());
    });
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget* NouvelleEvaluationPage::buildContextRow()
{
    const ColorScheme& c = Theme::colors();
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // With neither a period name nor a list of periods, the course card stands alone. An edited
    // evaluation with a list gets a selector; the other cases show the period as a fixed card.
    if (m_config.periodeNom || !m_config.periodes.isEmpty()) {
        if (m_config.evaluation && !m_config.periodes.isEmpty()) {
            // The choice goes straight to m_periodeUuid, which is what the save reads.
            m_periodeSelector = new PeriodeSelector(m_config.periodes, m_periodeUuid,
                                                    [this](QString uuid) { m_periodeUuid = uuid; }, row);
            line->addWidget(m_periodeSelector, 1);
        } else {
            // The name is looked up by uuid in the list first, then taken from the config, and the
            // placeholder comes last.
            const QString nom =
                _periodeNom(m_periodeUuid).value_or(m_config.periodeNom.value_or(QStringLiteral("Période non définie")));
            line->addWidget(new ContextCard(MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, c.primary, 22),
                                            QStringLiteral("Période"), nom, std::nullopt, row),
                            1);
        }
    }
    line->addWidget(new ContextCard(MaterialIcon::pixmap(MaterialIcon::Kind::book, c.primary, 22), QStringLiteral("Cours"),
                                    m_config.cours.nom, m_config.cours.code(), row),
                    2);
    // Set in the same pass as the scroll wrapper returned below, which is what the form's column
    // receives.
    m_contextRow = row;
    return new SidewaysScroll(row, contextMinWidth);
}

QWidget* NouvelleEvaluationPage::buildFieldsRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(buildTypeField(), 2, Qt::AlignTop);
    m_dateField = new DateFieldButton(QStringLiteral("Date de l'évaluation"), row);
    m_dateField->setObjectName(QStringLiteral("dateEvaluation"));
    // Given the date before the signal is connected, so filling the field does not run the
    // handler.
    m_dateField->setDate(m_date);
    connect(m_dateField, &DateFieldButton::dateChosen, this, [this](QDate date) { m_date = date; });
    line->addWidget(m_dateField, 1, Qt::AlignTop);
    m_maximum->setParent(row);
    // Moving the field under the row hides it, hence the explicit show().
    m_maximum->show();
    m_maximum->setFixedWidth(maximumWidth);
    line->addWidget(m_maximum, 0, Qt::AlignTop);
    return new SidewaysScroll(row, fieldsMinWidth);
}

QWidget* NouvelleEvaluationPage::buildTypeField()
{
    const ColorScheme& c = Theme::colors();
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new PlainLabel(QStringLiteral("Type d'évaluation *"), holder);
    label->setFont(Theme::bodySmall());
    label->setStyleSheet(muted());
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_typeBox = new QComboBox(holder);
    m_typeBox->setObjectName(QStringLiteral("typeEvaluation"));
    m_typeBox->setAccessibleName(QStringLiteral("Type d'évaluation *"));
    m_typeBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_typeBox->setMinimumContentsLength(8);
    m_typeBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    CourseButtons::dressCombo(m_typeBox);
    // activated is emitted for a choice made by the user, not for setCurrentIndex() or clear(), so
    // fillTypes() and choisirType() do not come back through here.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        m_typeUuid = m_typeBox->itemData(index).toString();
        // The box stores just the uuid beside its text; the name kept for the saved evaluation is
        // taken from m_types.
        m_typeNom.reset();
        for (const TypeEval& type : m_types)
            if (type.uuid == *m_typeUuid) {
                m_typeNom = type.nom;
                break;
            }
        // m_typeError is created further down; this is reached when the user picks a type, after
        // the form is built.
        m_typeError->hide();
    });
    row->addWidget(m_typeBox, 1);
    QToolButton* add = CourseButtons::filledIcon(MaterialIcon::icon(MaterialIcon::Kind::add, c.onPrimary, 20),
                                                 QStringLiteral("Ajouter un type"), holder);
    add->setObjectName(QStringLiteral("ajouterType"));
    connect(add, &QToolButton::clicked, this, [this] {
        UnawaitedTask::start(_ajouterTypeEvaluation());
    });
    row->addWidget(add);
    column->addLayout(row);
    m_typeError = new PlainLabel(QStringLiteral("Sélectionnez un type."), holder);
    m_typeError->setObjectName(QStringLiteral("typeErreur"));
    m_typeError->setFont(Theme::bodySmall());
    m_typeError->setStyleSheet(QStringLiteral("color: %1; padding-left: 12px;").arg(Theme::css(c.error)));
    m_typeError->hide();
    column->addWidget(m_typeError);
    // Called once the box exists, as fillTypes() returns at once without it.
    fillTypes();
    return holder;
}

void NouvelleEvaluationPage::fillTypes()
{
    if (!m_typeBox)
        return;
    // clear() also drops the selection, so it is set again from m_typeUuid. findData() gives -1
    // for a uuid not in the list, which leaves the box with nothing selected.
    m_typeBox->clear();
    for (const TypeEval& type : m_types)
        m_typeBox->addItem(type.nom, type.uuid);
    m_typeBox->setCurrentIndex(m_typeUuid ? m_typeBox->findData(*m_typeUuid) : -1);
}

std::optional<QString> NouvelleEvaluationPage::typePour(const QString& typeNom) const
{
    // The first type of that name wins; an unknown name gives the first type of the list, and an
    // empty list gives none.
    for (const TypeEval& type : m_types)
        if (type.nom == typeNom)
            return type.uuid;
    return m_types.isEmpty() ? std::nullopt : std::optional<QString>(m_types.first().uuid);
}

void NouvelleEvaluationPage::choisirType(const QString& uuid)
{
    // Reset first, so a uuid that is not among the types ends as no choice, in the members and in
    // the box alike.
    m_typeUuid.reset();
    m_typeNom.reset();
    for (const TypeEval& type : m_types)
        if (type.uuid == uuid) {
            m_typeUuid = type.uuid;
            m_typeNom = type.nom;
            break;
        }
    if (m_typeBox)
        m_typeBox->setCurrentIndex(m_typeUuid ? m_typeBox->findData(*m_typeUuid) : -1);
}

void NouvelleEvaluationPage::refreshButtons()
{
    // Both conditions count: no saving before the form is loaded, and none while a write is
    // running.
    const bool ready = !m_chargement && !m_enregistrement;
    m_headerSave->setEnabled(ready);
    // Null until buildForm() has run.
    if (m_save)
        m_save->setEnabled(ready);
}

std::optional<QString> NouvelleEvaluationPage::_periodeNom(const std::optional<QString>& periodeUuid) const
{
    // None is returned for an absent uuid and for one that is not in the list; the caller supplies
    // the text to show instead.
    if (!periodeUuid)
        return std::nullopt;
    for (const Periode& periode : m_config.periodes)
        if (periode.uuid == *periodeUuid)
            return periode.nom;
    return std::nullopt;
}

QString NouvelleEvaluationPage::_dateDisplay() const
{
    return CoursDates::display(m_date);
}

QString NouvelleEvaluationPage::_dateForStorage() const
{
    return CoursDates::forStorage(m_date);
}

QCoro::Task<void> NouvelleEvaluationPage::_ajouterTypeEvaluation()
{
    // A request made before the form is loaded, or while another type is being written, is
    // dropped.
    if (m_ajoutType || m_chargement)
        co_return;
    const StillShown shown(this);
    const std::optional<QString> ecoleUuid = m_config.ecoleUuid;
    const std::optional<QString> nom = co_await AjoutTypeEvaluationDialog::ask(this);
    // A dismissed dialog or a missing school id ends here, with nothing written and m_ajoutType
    // still clear.
    if (!shown || !nom || !ecoleUuid)
        co_return;
    m_ajoutType = true;
    QList<TypeEval> types;
    try {
        co_await AppDatabase::instance().insertTypeEvaluation(*ecoleUuid, *nom);
        // The whole list is read back after the insert, which brings the new type in with its
        // uuid.
        const SqlRows rows = co_await AppDatabase::instance().getTypesEvaluationByEcole(ecoleUuid);
        for (const SqlRow& row : rows)
            types << TypeEval{row.textOr(QStringLiteral("uuid")), row.textOr(QStringLiteral("nom"))};
    } catch (...) {
        if (shown) {
            // Cleared on failure as well; left set, it would block every later addition.
            m_ajoutType = false;
            CoursMessages::echecEnregistrement(std::current_exception());
        }
        co_return;
    }
    if (!shown)
        co_return;
    m_ajoutType = false;
    m_types = types;
    // The new type is picked out by its name, the one thing known of it here. If the list does not
    // hold it, the earlier choice stands.
    for (const TypeEval& type : types)
        if (type.nom == *nom) {
            m_typeUuid = type.uuid;
            m_typeNom = type.nom;
            break;
        }
    // Follows the new choice, because the box takes its selection from m_typeUuid.
    fillTypes();
    if (m_typeUuid && m_typeError)
        m_typeError->hide();
}

bool NouvelleEvaluationPage::validateAll()
{
    bool valid = true;
    const bool typeChoisi = m_typeUuid.has_value();
    if (m_typeError)
        m_typeError->setVisible(!typeChoisi);
    valid = typeChoisi && valid;
    // validate() stands on the left of && so that it runs even after an earlier failure, and every
    // wrong field shows its message at once. Written the other way round, the first error would
    // hide the rest.
    valid = m_maximum->validate() && valid;
    valid = m_matiere->validate() && valid;
    if (m_grille)
        for (CoteField* field : m_grille->fields())
            valid = field->validate() && valid;
    return valid;
}

AppDatabase::EvaluationModifiee NouvelleEvaluationPage::modification(const QString& uuid,
                                                                     const std::optional<QString>& date) const
{
    // A field left as loaded is not written: it keeps what the store holds when the save lands,
    // and of the marks only those typed over go, each over its own pupil's.
    AppDatabase::EvaluationModifiee modifiee;
    // The uuid is set in every case; the other members are assigned under a test and otherwise
    // keep their default.
    modifiee.evaluationUuid = uuid;
    if (m_charge.changed(champMatiere))
        modifiee.matiere = m_matiere->text().trimmed();
    // The caller has already run validateAll(), whose rule for this field refuses a text that
    // cannot be read as a number.
    if (m_charge.changed(champMaximum))
        modifiee.maximum = CoteText::lire(m_maximum->text()).value_or(20);
    if (m_charge.changed(champDate))
        modifiee.date = date;
    if (m_charge.changed(champPeriode))
        modifiee.periodeUuid = m_periodeUuid;
    if (m_charge.changed(champType))
        modifiee.typeEvaluationUuid = m_typeUuid;
    // A mark cleared goes as none over its pupil's.
    if (m_grille) {
        const QList<CoteField*> fields = m_grille->fields();
        // Grid position i matches the entry champCotes + i of the loaded form: typing over the
        // third pupil's mark sends the entry at champCotes + 2 and no other mark.
        for (int i = 0; i < fields.size(); ++i)
            if (m_charge.changed(champCotes + i))
                modifiee.cotes.append({cleCote(fields.at(i)->eleve()), CoteText::lire(fields.at(i)->text())});
    }
    return modifiee;
}

QCoro::Task<void> NouvelleEvaluationPage::_enregistrer()
{
    // Two buttons lead here, so the state is tested again and not left to the disabled buttons
    // alone.
    if (m_chargement || m_enregistrement)
        co_return;
    // Takes the date the field holds at this moment, before modification() and _dateForStorage()
    // use it.
    if (m_dateField)
        m_date = m_dateField->date();
    if (!validateAll())
        co_return;
    // Holds every pupil's mark, with none for an empty field. A new evaluation is written from
    // this list, and it is handed back after an update too; the update itself sends just the
    // changed marks.
    Cotes cotes;
    if (m_grille)
        for (CoteField* field : m_grille->fields())
            cotes.append({cleCote(field->eleve()), CoteText::lire(field->text())});
    const double maximum = CoteText::lire(m_maximum->text()).value_or(20);
    const QString matiere = m_matiere->text().trimmed();
    const std::optional<QString> date = m_date ? std::optional<QString>(_dateForStorage()) : std::nullopt;
    // Config, subject, maximum, marks, period and type are copied before the wait, so typing done
    // during the write does not alter what is handed back.
    const Config config = m_config;
    const std::optional<QString> periode = m_periodeUuid;
    const std::optional<QString> typeUuid = m_typeUuid;
    const QString typeNom = m_typeNom.value_or(QString());

    // Worked out before the wait because it reads the fields. For a new evaluation it stays empty
    // and is not used.
    const AppDatabase::EvaluationModifiee modifiee =
        config.evaluation && config.evaluation->uuid ? modification(*config.evaluation->uuid, date)
                                                     : AppDatabase::EvaluationModifiee();

    const StillShown shown(this);
    // Disabled while the write runs: a second press would write the evaluation twice.
    m_enregistrement = true;
    refreshButtons();
    std::optional<QString> uuid;
    try {
        // A stored evaluation is updated and keeps its uuid. A new one is inserted when course and
        // year are known, and takes the uuid the insert returns. Without those ids nothing is
        // written, and the evaluation is handed back with no uuid.
        if (config.evaluation && config.evaluation->uuid) {
            co_await AppDatabase::instance().updateEvaluation(modifiee);
            uuid = config.evaluation->uuid;
        } else if (config.cours.coursUuid && config.cours.anneeUuid) {
            uuid = co_await AppDatabase::instance().insertEvaluation({.anneeScolaireUuid = *config.cours.anneeUuid,
                                                                      .cotes = cotes,
                                                                      .coursUuid = *config.cours.coursUuid,
                                                                      .date = date,
                                                                      .matiere = matiere,
                                                                      .maximum = maximum,
                                                                      .periodeUuid = periode,
                                                                      .typeEvaluationUuid = typeUuid});
        }
    } catch (...) {
        if (shown) {
            // Cleared on failure so that the buttons come back and the user can try again with the
            // form as typed.
            m_enregistrement = false;
            refreshButtons();
            CoursMessages::echecEnregistrement(std::current_exception());
        }
        co_return;
    }
    if (!shown)
        co_return;
    // Saved: the buttons stay disabled, the evaluation is handed back once.
    EvaluationItem saved;
    saved.typeNom = typeNom;
    saved.date = _dateForStorage();
    saved.maximum = maximum;
    saved.matiere = matiere;
    saved.cotes = cotes;
    saved.periodeUuid = periode;
    saved.uuid = uuid;
    // The copy is called: closing the form deletes the page, and with it its own callback.
    if (config.onEnregistre)
        config.onEnregistre(saved);
}
