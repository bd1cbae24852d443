/*
 * Declares a search step that fills in the hooks of its base class for schools. Records live in
 * m_resultats and the rows showing them in m_lines, so a new choice can be marked without another
 * search or a rebuild.
 */
#pragma once

#include "models/ecole_avec_role.h"
#include "pages/join_school/search_step.h"

#include <QList>
#include <QPointer>

#include <utility>

class JoinWizardResultLine;

// The first step: finds schools on the server by name or acronym.
class JoinWizardSchoolStep : public JoinWizardSearchStep {
    Q_OBJECT

public:
    // Either callback's result is ignored; a click with an empty onSelect does nothing.
    JoinWizardSchoolStep(const QString& text, std::function<void(const QString&)> onTextChanged,
                         std::optional<EcoleAvecRole> chosen, std::function<void(const EcoleAvecRole&)> onSelect,
                         QWidget* parent = nullptr);

    void setChosen(std::optional<EcoleAvecRole> chosen);
    // The reference shows the live list, which takeResults() replaces and clearResults() empties.
    const QList<EcoleAvecRole>& resultats() const { return m_resultats; }

protected:
    std::optional<QString> refusalBeforeSending(const QString& text) const override;
    QString pathFor(const QString& text) const override;
    void takeResults(const QList<Json>& objects) override;
    // Drops the records alone; m_lines is reset by the next addResultLines().
    void clearResults() override { m_resultats.clear(); }
    bool hasResults() const override { return !m_resultats.isEmpty(); }
    void addResultLines(QVBoxLayout* list) override;

private:
    std::optional<EcoleAvecRole> m_chosen;
    std::function<void(const EcoleAvecRole&)> m_onSelect;
    QList<EcoleAvecRole> m_resultats;
    QList<std::pair<QPointer<JoinWizardResultLine>, QString>> m_lines;  // the shown lines and their school's uuid
};
