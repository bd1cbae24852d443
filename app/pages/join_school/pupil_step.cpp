/*
 * Supplies the pupil part of a search step: the overrides check the text, give the request path,
 * turn the answer into records and build a line for each. The choice belongs to the owner. A click
 * on a line only calls m_onToggle, and the owner answers with setChosen, which updates the marks
 * of the lines addResultLines recorded.
 */
#include "pages/join_school/pupil_step.h"

#include "platform/ui/material_icon.h"
#include "pages/join_school/result_line.h"
#include "pages/join_school/search_records.h"
#include "platform/ui/theme.h"

#include <QVBoxLayout>

namespace {

JoinWizardSearchStep::Texts pupilTexts()
{
    const ColorScheme& colors = Theme::colors();
    return {QStringLiteral("Recherchez et sélectionnez un ou plusieurs élèves."),
            QStringLiteral("Nom de l'élève…"),
            MaterialIcon::pixmap(MaterialIcon::Kind::personSearch, colors.onSurfaceVariant, 20),
            QStringLiteral("Aucun élève trouvé."),
            MaterialIcon::pixmap(MaterialIcon::Kind::person, colors.outline, 56),
            QStringLiteral("Saisissez un nom puis appuyez sur Rechercher.")};
}

} // namespace

JoinWizardPupilStep::JoinWizardPupilStep(const QString& text, std::function<void(const QString&)> onTextChanged,
                                         QString ecoleUuid, QList<EleveResume> chosen,
                                         std::function<void(const EleveResume&)> onToggle, QWidget* parent)
    : JoinWizardSearchStep(pupilTexts(), text, std::move(onTextChanged), parent),
      m_ecoleUuid(std::move(ecoleUuid)),
      m_chosen(std::move(chosen)),
      m_onToggle(std::move(onToggle))
{
    setObjectName(QStringLiteral("etapeEleve"));
    // Called here and not left to the base constructor, during which calls would not reach the
    // overrides of this class.
    _buildResultats();
}

void JoinWizardPupilStep::setChosen(QList<EleveResume> chosen)
{
    m_chosen = std::move(chosen);
    // Marks change in place, so the list keeps its scroll position.
    for (const auto& [line, eleve] : m_lines) {
        // The pointer is null once the line's widget has been deleted.
        if (line)
            line->setChosen(isChosen(eleve), JoinWizardResultLine::Mark::emptyCircle);
    }
}

// The empty text is reported before the missing school; nullopt lets the search go ahead.
std::optional<QString> JoinWizardPupilStep::refusalBeforeSending(const QString& text) const
{
    if (text.isEmpty())
        return QStringLiteral("Saisissez le nom de l'élève.");
    if (m_ecoleUuid.isEmpty())
        return QStringLiteral("Aucune école sélectionnée.");
    return std::nullopt;
}

QString JoinWizardPupilStep::pathFor(const QString& text) const
{
    return JoinWizardSearchRecords::eleveSearchPath(m_ecoleUuid, text);
}

void JoinWizardPupilStep::takeResults(const QList<Json>& objects)
{
    QList<EleveResume> eleves;
    for (const Json& object : objects)
        eleves.append(JoinWizardSearchRecords::eleveFrom(object));
    m_resultats = eleves;
}

// Compares uuids only, so a pupil chosen in an earlier search is recognised in a new result list.
bool JoinWizardPupilStep::isChosen(const EleveResume& eleve) const
{
    for (const EleveResume& chosen : m_chosen) {
        if (chosen.uuid == eleve.uuid)
            return true;
    }
    return false;
}

void JoinWizardPupilStep::addResultLines(QVBoxLayout* list)
{
    // Drops only the records of the previous lines; their widgets are not deleted here.
    m_lines.clear();
    for (const EleveResume& eleve : m_resultats) {
        const QString badge = eleve.nom.isEmpty() ? QStringLiteral("?") : eleve.nom.left(1);
        auto* line = new JoinWizardResultLine(badge, eleve.nomComplet(), eleve.classeNom);
        line->setChosen(isChosen(eleve), JoinWizardResultLine::Mark::emptyCircle);
        // The pupil is captured by value, so the click still works after m_resultats is replaced.
        connect(line, &JoinWizardResultLine::clicked, this, [this, eleve] {
            if (m_onToggle)
                m_onToggle(eleve);
        });
        m_lines.append({line, eleve});
        list->addWidget(line);
    }
}
