/*
 * Builds the form for a school's general information as three titled surfaces: identity fields,
 * location lists and a picture. The text, the place and the picture stay in their own widgets;
 * only the creation date is held here. A new date, place or picture is announced through
 * changed(), while typing in the text fields is not. The date becomes visible only when refresh()
 * writes it into its field. Checking the form takes two calls in order, since
 * showFirstFieldInError() looks for the errors that validate() leaves on the fields.
 */
#include "pages/new_school/infos_step.h"

#include "pages/new_school/localisation_fields.h"
#include "pages/new_school/photo_field.h"
#include "pages/new_school/surface_section.h"
#include "platform/ui/date_field.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/field_reveal.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"

#include <QLineEdit>

namespace {

// One chooser serves every instance of the step. It is looked up at each tap, so replacing it also
// affects steps that already exist, and an empty function means the calendar dialog.
NouvelleEcoleInfosStep::DateChooser& dateChooser()
{
    static NouvelleEcoleInfosStep::DateChooser chooser;
    return chooser;
}

std::optional<QDateTime> chooseWithCalendar(QWidget* parent, QDate first, QDate last, QDate initial)
{
    const std::optional<QDate> day = DatePickerDialog::choose(parent, first, last, initial);
    if (!day)
        return std::nullopt;
    // The calendar yields only a day, so the stored moment is midnight at its start.
    return QDateTime(*day, QTime(0, 0));
}

constexpr int kFieldIconSize = 20;

TextFormField* champTexte(const QString& label, const QString& hint, MaterialIcon::Kind icon,
                          TextFormField::Validator validator, QWidget* parent)
{
    auto* field = new TextFormField({label, {}, hint, 0, false, false, std::move(validator)}, parent);
    field->setLeadingIcon(MaterialIcon::icon(icon, Theme::colors().onSurfaceVariant, kFieldIconSize));
    return field;
}

} // namespace

void NouvelleEcoleInfosStep::setDateChooser(DateChooser chooser)
{
    dateChooser() = std::move(chooser);
}

std::optional<QString> NouvelleEcoleInfosStep::_requis(const QString& value)
{
    // Trimming serves the test alone: a value made only of spaces is refused, while one with
    // spaces around a word passes and keeps them.
    if (value.trimmed().isEmpty())
        return QStringLiteral("Ce champ est obligatoire");
    return std::nullopt;
}

NouvelleEcoleInfosStep::NouvelleEcoleInfosStep(QWidget* parent)
    : NouvelleEcoleStepScroll(parent)
{
    using Kind = MaterialIcon::Kind;
    auto* identite = new NouvelleEcoleSurfaceSection(
        Kind::school, QStringLiteral("Informations générales"),
        QStringLiteral("Renseignez les informations utilisées pour identifier l’école."), buildIdentite());
    m_localisation = new NouvelleEcoleLocalisationFields;
    connect(m_localisation, &NouvelleEcoleLocalisationFields::changed, this, &NouvelleEcoleInfosStep::changed);
    auto* lieux = new NouvelleEcoleSurfaceSection(Kind::map, QStringLiteral("Localisation"),
                                                  QStringLiteral("Choisissez la province, puis affinez la ville et la commune."),
                                                  m_localisation);
    m_photo = new NouvelleEcolePhotoField;
    connect(m_photo, &NouvelleEcolePhotoField::changed, this, &NouvelleEcoleInfosStep::changed);
    auto* photo = new NouvelleEcoleSurfaceSection(Kind::image, QStringLiteral("Identité visuelle"),
                                                  QStringLiteral("Ajoutez une photo ou un logo pour reconnaître l’école."), m_photo);
    setSurfaces({identite, lieux, photo}, 18);
}

QWidget* NouvelleEcoleInfosStep::buildIdentite()
{
    using Kind = MaterialIcon::Kind;
    auto* identite = new QWidget;
    auto* flow = new FlowLayout(identite, 14, 14, 680);
    // The name, the acronym and the address go through _requis; the motto and the telephone get an
    // empty validator.
    m_nom = champTexte(QStringLiteral("Nom de l'école"), QStringLiteral("ex. Institut Technique de Kinshasa"), Kind::school,
                       _requis, identite);
    m_sigle = champTexte(QStringLiteral("Sigle"), QStringLiteral("ex. ITK"), Kind::label, _requis, identite);
    m_adresse = champTexte(QStringLiteral("Adresse"), QStringLiteral("ex. Avenue de l'Université, Kinshasa"), Kind::location,
                           _requis, identite);
    m_devise = champTexte(QStringLiteral("Devise"), QStringLiteral("ex. Savoir pour mieux servir"), Kind::formatQuote, {}, identite);
    m_telephone = champTexte(QStringLiteral("Téléphone"), QStringLiteral("ex. +243 81 234 5678"), Kind::phone, {}, identite);
    // The hint steers on-screen keyboards; it does not filter what a physical keyboard types.
    m_telephone->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_dateButton = new DateField(QStringLiteral("Date de création"), DateField::Look::floating, identite);
    m_dateButton->setObjectName(QStringLiteral("dateCreationField"));
    connect(m_dateButton, &DateField::tapped, this, [this] { _choisirDateCreation(); });
    // The casts give the braced list a single element type, without which the loop would not
    // compile. The order of the list is the order in the flow.
    for (QWidget* field : {static_cast<QWidget*>(m_nom), static_cast<QWidget*>(m_sigle), static_cast<QWidget*>(m_adresse),
                           static_cast<QWidget*>(m_devise), static_cast<QWidget*>(m_telephone), static_cast<QWidget*>(m_dateButton)})
        flow->addWidget(field);
    return identite;
}

void NouvelleEcoleInfosStep::_choisirDateCreation()
{
    // The clock is read once for both the last allowed day and the fallback day. Two readings
    // around midnight could place the initial day after the limit.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate initial = m_dateCreation ? m_dateCreation->date() : now.date();
    const DateChooser& chooser = dateChooser();
    const std::optional<QDateTime> chosen = chooser ? chooser(this, QDate(1900, 1, 1), now.date(), initial)
                                                    : chooseWithCalendar(this, QDate(1900, 1, 1), now.date(), initial);
    // A dismissed choice keeps the earlier date and emits nothing.
    if (!chosen)
        return;
    m_dateCreation = chosen;
    Q_EMIT changed();
}

void NouvelleEcoleInfosStep::refresh()
{
    m_localisation->refresh();
    // 5 March 1998 is shown as 05/03/1998; no date gives an empty text.
    m_dateButton->setShownText(m_dateCreation ? m_dateCreation->date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    m_photo->refresh();
}

bool NouvelleEcoleInfosStep::validate()
{
    bool valid = true;
    // The call stands to the left of && so that it runs for every field. The other way round, the
    // first failure would short-circuit the rest and leave later errors unmarked.
    for (TextFormField* field : {m_nom, m_sigle, m_adresse, m_devise, m_telephone})
        valid = field->validate() && valid;
    return valid;
}

void NouvelleEcoleInfosStep::showFirstFieldInError()
{
    // Same order as on screen, so the first match is the topmost error. The date has no validator
    // and is left out.
    for (TextFormField* field : {m_nom, m_sigle, m_adresse, m_devise, m_telephone}) {
        if (field->errorText()) {
            FieldReveal::reveal(field, field->input());
            return;
        }
    }
}
