/*
 * Supplies the school-specific parts of a search step: its texts, the check before sending, the
 * request path, and the turning of an answer into records and lines. takeResults() fills
 * m_resultats, and addResultLines() makes one row per record and remembers it in m_lines. A click
 * hands the school to the callback, and setChosen() later marks the matching row by uuid.
 */
#include "pages/join_school/school_step.h"

#include "platform/ui/material_icon.h"
#include "pages/join_school/result_line.h"
#include "pages/join_school/search_records.h"
#include "platform/ui/theme.h"

#include <QVBoxLayout>

namespace {

// Built on each call, so the icons take the theme colours of that moment. The values are
// positional and must keep the order of the fields in Texts.
JoinWizardSearchStep::Texts schoolTexts()
{
    const ColorScheme& colors = Theme::colors();
    return {QString(),
            QStringLiteral("Nom ou sigle de l'école…"),
            MaterialIcon::pixmap(MaterialIcon::Kind::search, colors.onSurfaceVariant, 20),
            QStringLiteral("Aucune école trouvée."),
            MaterialIcon::pixmap(MaterialIcon::Kind::school, colors.outline, 56),
            QStringLiteral("Saisissez un nom ou un sigle puis appuyez sur Rechercher.")};
}

} // namespace

JoinWizardSchoolStep::JoinWizardSchoolStep(const QString& text, std::function<void(const QString&)> onTextChanged,
                                           std::optional<EcoleAvecRole> chosen,
                                           std::function<void(const EcoleAvecRole&)> onSelect, QWidget* parent)
    : JoinWizardSearchStep(schoolTexts(), text, std::move(onTextChanged), parent),
      m_chosen(std::move(chosen)),
      m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("etapeEcole"));
    // Called here and not left to the base constructor, because virtual calls made while the base
    // is being built do not reach this class's overrides.
    _buildResultats();
}

void JoinWizardSchoolStep::setChosen(std::optional<EcoleAvecRole> chosen)
{
    m_chosen = std::move(chosen);
    // Marks change in place, so the list keeps its scroll position.
    for (const auto& [line, uuid] : m_lines) {
        // The pointer is null once a row has been destroyed, so such entries are skipped. With no
        // choice every remaining row is unmarked.
        if (line)
            line->setChosen(m_chosen && m_chosen->uuid == uuid, JoinWizardResultLine::Mark::none);
    }
}

// A returned text is the reason for refusing; nullopt lets the search go ahead.
std::optional<QString> JoinWizardSchoolStep::refusalBeforeSending(const QString& text) const
{
    if (text.isEmpty())
        return QStringLiteral("Saisissez un nom ou un sigle d'école.");
    return std::nullopt;
}

QString JoinWizardSchoolStep::pathFor(const QString& text) const
{
    return JoinWizardSearchRecords::ecoleSearchPath(text);
}

void JoinWizardSchoolStep::takeResults(const QList<Json>& objects)
{
    // Collected in a local list first: ecoleFrom() can throw on a bad number, and then m_resultats
    // keeps its former content.
    QList<EcoleAvecRole> ecoles;
    for (const Json& object : objects)
        ecoles.append(JoinWizardSearchRecords::ecoleFrom(object));
    m_resultats = ecoles;
}

void JoinWizardSchoolStep::addResultLines(QVBoxLayout* list)
{
    m_lines.clear();
    for (const EcoleAvecRole& ecole : m_resultats) {
        // The badge shows at most two characters, so "ABC" gives "AB" and an empty acronym an
        // empty badge.
        auto* line = new JoinWizardResultLine(ecole.sigle.left(2), ecole.nom, ecole.adresse);
        line->setChosen(m_chosen && m_chosen->uuid == ecole.uuid, JoinWizardResultLine::Mark::none);
        // The school is captured by copy, so the click still works after m_resultats has been
        // replaced.
        connect(line, &JoinWizardResultLine::clicked, this, [this, ecole] {
            if (m_onSelect)
                m_onSelect(ecole);
        });
        m_lines.append({line, ecole.uuid});
        list->addWidget(line);
    }
}
