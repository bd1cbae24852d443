/*
 * Shows one student's details as editable text fields and tracks which of them the user has typed
 * over. textesDe turns the student into a list of texts, the constructor makes one field per text,
 * and from then on the position in that list, the Champ value, the entry in m_fields and the entry
 * in m_charge all mean the same field. m_charge holds the text each field is compared with:
 * setModeEdition renews them, setEleve moves them along with the store, and validate and modifie
 * rely on them. Nothing is written to the store here: the save button only calls the function
 * given to the constructor.
 */
#include "pages/student/tab_infos.h"

#include "pages/student/info_fields_grid.h"
#include "pages/student/photo_edition_zone.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// Shown in place of an empty birth date. The date check and the date to store both treat it as
// blank, so it does not end up stored as a date.
const QString TabInfos::dateInconnue = QStringLiteral("Date inconnue");

namespace {

PlainLabel* sectionLabel(const QString& title, QWidget* parent)
{
    auto* label = new PlainLabel(title, parent);
    QFont font = Theme::titleMedium();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::colors().primary);
    label->setPalette(palette);
    return label;
}

// Needs both the right shape and a day that exists. "5/3/2012" gives 5 March 2012; "31/02/2012"
// has the shape but QDate refuses it; "5/3/12" and a date followed by a time fail the pattern,
// which is anchored at both ends.
std::optional<QDate> realDay(const QString& typed)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch match = shape.match(typed);
    if (!match.hasMatch())
        return std::nullopt;
    // The captures are day, month, year, while QDate takes year, month, day, hence the reversed
    // order.
    const QDate day(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// Validator of the three name fields: a returned text is the error to show, none means the field
// passes. Spaces alone count as blank.
std::optional<QString> obligatoire(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Obligatoire");
    return std::nullopt;
}

} // namespace

TabInfos::TabInfos(EleveItem eleve, bool modeEdition, std::optional<QByteArray> nouvellePhoto,
                   std::function<void()> onPhoto, std::function<void()> onSave, QWidget* parent)
    : QScrollArea(parent), m_eleve(std::move(eleve))
{
    setObjectName(QStringLiteral("tabInfos"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    const ColorScheme& colors = Theme::colors();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tabInfosBody"));
    // The selector matches read-only inputs alone, so this look comes and goes with the
    // setReadOnly calls of setModeEdition.
    body->setStyleSheet(QStringLiteral("QLineEdit:read-only { background: %1; border: 1px solid %2; padding: 10px 12px; }")
                            .arg(Theme::css(colors.surfaceContainerLow), Theme::css(colors.outlineVariant)));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    // The eleve parameter was moved into m_eleve, so from here on the student must be read from
    // the member.
    m_photoZone = new PhotoEditionZone(m_eleve, nouvellePhoto, std::move(onPhoto), body);
    column->addWidget(m_photoZone);
    column->addSpacing(4);

    const auto icon = [&](MaterialIcon::Kind kind) { return MaterialIcon::icon(kind, colors.onSurfaceVariant, 20); };
    const auto recordIcon = [&](MaterialIcon::Kind kind) { return MaterialIcon::icon(kind, colors.onSurfaceVariant, 20); };
    const QStringList text = textesDe(m_eleve);

    column->addWidget(sectionLabel(QStringLiteral("Identité"), body));
    auto* identite = new InfoFieldsGrid;
    column->addLayout(identite);
    // The calls below must follow the order of Champ, as addField numbers each field by how many
    // came before it.
    addField(identite, body, QStringLiteral("Nom"), text[nom], true, {}, Qt::ImhNone);
    addField(identite, body, QStringLiteral("Postnom"), text[postnom], true, {}, Qt::ImhNone);
    addField(identite, body, QStringLiteral("Prénom"), text[prenom], true, {}, Qt::ImhNone);
    addField(identite, body, QStringLiteral("Date de naissance"), text[dateNaissance], false, {}, Qt::ImhNone);
    addField(identite, body, QStringLiteral("Lieu de naissance"), text[lieuNaissance], false, {}, Qt::ImhNone);
    addField(identite, body, QStringLiteral("Adresse"), text[adresse], false, {}, Qt::ImhNone);
    addField(identite, body, QStringLiteral("Matricule EPST"), text[matricule], false,
             icon(MaterialIcon::Kind::badge), Qt::ImhNone);

    column->addSpacing(8);
    column->addWidget(sectionLabel(QStringLiteral("Parent / Tuteur"), body));
    auto* parents = new InfoFieldsGrid;
    column->addLayout(parents);
    addField(parents, body, QStringLiteral("Nom du père"), text[nomPere], false,
             icon(MaterialIcon::Kind::person), Qt::ImhNone);
    addField(parents, body, QStringLiteral("Nom de la mère"), text[nomMere], false,
             icon(MaterialIcon::Kind::person), Qt::ImhNone);
    addField(parents, body, QStringLiteral("Nom du tuteur"), text[nomTuteur], false,
             recordIcon(MaterialIcon::Kind::supervisor), Qt::ImhNone);
    // The input hints only guide an on-screen keyboard; they do not limit what can be typed, and
    // these fields get no validator.
    addField(parents, body, QStringLiteral("Téléphone 1"), text[telephone1], false,
             icon(MaterialIcon::Kind::phone), Qt::ImhDialableCharactersOnly);
    addField(parents, body, QStringLiteral("Téléphone 2"), text[telephone2], false,
             icon(MaterialIcon::Kind::phone), Qt::ImhDialableCharactersOnly);
    addField(parents, body, QStringLiteral("Email"), text[email], false,
             recordIcon(MaterialIcon::Kind::mail), Qt::ImhEmailCharactersOnly);

    m_save = new QPushButton(MaterialIcon::icon(MaterialIcon::Kind::save, colors.onPrimary, 18), QStringLiteral("Enregistrer"),
                             body);
    m_save->setObjectName(QStringLiteral("enregistrerInfosButton"));
    // The click does not validate by itself. The test is needed because calling an empty
    // std::function throws.
    connect(m_save, &QPushButton::clicked, this, [onSave = std::move(onSave)] {
        if (onSave)
            onSave();
    });
    column->addSpacing(8);
    column->addWidget(m_save, 0, Qt::AlignRight);
    column->addStretch(1);
    setWidget(body);
    // Comes last because it touches the photo zone, the save button and every field, which must
    // all exist by then.
    setModeEdition(modeEdition);
}

// Positions must match Champ. An absent optional value becomes an empty text, so a field cannot
// show the difference between the two.
QStringList TabInfos::textesDe(const EleveItem& eleve)
{
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    return {eleve.nom,
            eleve.postnom,
            eleve.prenom,
            eleve.dateNaissance.isEmpty() ? dateInconnue : eleve.dateNaissance,
            text(eleve.lieuxNaissance),
            text(eleve.adresse),
            text(eleve.matriculeEpst),
            text(eleve.nomPere),
            text(eleve.nomMere),
            text(eleve.nomTuteur),
            text(eleve.telephone1),
            text(eleve.telephone2),
            text(eleve.emailTuteur)};
}

TextFormField* TabInfos::addField(QLayout* grid, QWidget* body, const QString& label, const QString& value,
                                  bool required, std::optional<QIcon> icon, Qt::InputMethodHints hints)
{
    TextFormField::Options options;
    options.label = label;
    // The birth date has no name of its own here: it is recognised by its position. It is the
    // fourth call, so m_fields holds 3 entries, which equals dateNaissance. Inserting a field
    // before it without updating Champ would give the date check to the wrong field.
    if (required)
        options.validator = obligatoire;
    else if (m_fields.size() == dateNaissance)
        options.validator = erreurDateNaissance;
    auto* field = new TextFormField(options, body);
    field->setObjectName(QStringLiteral("infoField%1").arg(m_fields.size()));
    field->setText(value);
    field->input()->setInputMethodHints(hints);
    if (icon)
        field->setLeadingIcon(*icon);
    grid->addWidget(field);
    m_fields.append(field);
    // Added in step with m_fields, because changed() and follow() are later asked with the same
    // index.
    m_charge.add(LoadedForm::of(field));
    return field;
}

// Calling this again with the current mode must not renew the comparison texts: what the user has
// typed would become the reference and modifie would stop reporting it.
void TabInfos::setModeEdition(bool modeEdition)
{
    // Edit mode starts from what the fields show; leaving it, they show what was saved.
    if (modeEdition != m_modeEdition)
        m_charge.takeShown();
    m_modeEdition = modeEdition;
    m_photoZone->setVisible(modeEdition);
    m_save->setVisible(modeEdition);
    for (TextFormField* field : m_fields)
        field->input()->setReadOnly(!modeEdition);
}

// Outside edit mode the answer is false whatever the fields hold.
bool TabInfos::modifie() const
{
    return m_modeEdition && m_charge.anyChanged();
}

bool TabInfos::modifie(Champ champ) const
{
    return m_modeEdition && m_charge.changed(champ);
}

void TabInfos::setEleve(const EleveItem& eleve, const std::optional<QByteArray>& nouvellePhoto)
{
    m_eleve = eleve;
    // A field still as it was follows the store, and a later save keeps the new value.
    const QStringList textes = textesDe(m_eleve);
    // If the store brings a new address and a new first phone while the user has typed over the
    // address, the phone field shows the new number and the address keeps the typing.
    for (int champ = 0; champ < m_fields.size(); ++champ)
        m_charge.follow(champ, textes.at(champ));
    m_photoZone->afficher(m_eleve, nouvellePhoto);
}

void TabInfos::setNouvellePhoto(const std::optional<QByteArray>& nouvellePhoto)
{
    m_photoZone->afficher(m_eleve, nouvellePhoto);
}

bool TabInfos::validate()
{
    bool valid = true;
    for (int champ = 0; champ < m_fields.size(); ++champ) {
        TextFormField* field = m_fields.at(champ);
        // A field left alone is not written: a received value the form would refuse (a date
        // with a time part) must not stop the save of another field.
        if (m_modeEdition && !modifie(static_cast<Champ>(champ))) {
            // Clears a message left by an earlier check, for a field that was wrong and has since
            // been put back to its first text.
            field->setErrorText(std::nullopt);
            continue;
        }
        // The field is validated before valid is read, so every field checked shows its message;
        // the other way round, the first failure would keep later ones from being checked.
        valid = field->validate() && valid;
    }
    return valid;
}

QString TabInfos::texte(Champ champ) const
{
    return m_fields.at(champ)->text();
}

std::optional<QString> TabInfos::texteOptionnel(Champ champ) const
{
    const QString trimmed = texte(champ).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Pads the day and month: "5/3/2012" becomes "05/03/2012". An unreadable text gives none just like
// a blank one, which is why validate() must come first. A received date with a time part that was
// left alone passes validate() and still gives none here, so check modifie(dateNaissance) before
// writing the result.
std::optional<QString> TabInfos::dateNaissancePourEnregistrement() const
{
    const QString typed = texte(dateNaissance).trimmed();
    if (typed.isEmpty() || typed == dateInconnue)
        return std::nullopt;
    const std::optional<QDate> day = realDay(typed);
    if (!day)
        return std::nullopt;
    return day->toString(QStringLiteral("dd/MM/yyyy"));
}

// Accepts the same cases as dateNaissancePourEnregistrement, with the same trimming; keep the two
// alike, or a typed date could pass the check and then be dropped.
std::optional<QString> TabInfos::erreurDateNaissance(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty() || trimmed == dateInconnue || realDay(trimmed))
        return std::nullopt;
    return QStringLiteral("Date invalide : saisissez JJ/MM/AAAA ou laissez vide.");
}
