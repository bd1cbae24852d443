/*
 * Declares the search step for pupils, which shows a choice it does not own: the list in m_chosen
 * is a copy, renewed through setChosen.
 */
#pragma once

#include "models/eleve_resume.h"
#include "pages/join_school/search_step.h"

#include <QList>
#include <QPointer>

#include <utility>

class JoinWizardResultLine;

// The parent's step: finds the chosen school's pupils by name; a tap chooses or drops one.
class JoinWizardPupilStep : public JoinWizardSearchStep {
    Q_OBJECT

public:
    JoinWizardPupilStep(const QString& text, std::function<void(const QString&)> onTextChanged, QString ecoleUuid,
                        QList<EleveResume> chosen, std::function<void(const EleveResume&)> onToggle,
                        QWidget* parent = nullptr);

    // Call after each change of the choice, a click on a line included, since the step does not
    // mark the line by itself.
    void setChosen(QList<EleveResume> chosen);
    const QList<EleveResume>& resultats() const { return m_resultats; }

protected:
    std::optional<QString> refusalBeforeSending(const QString& text) const override;
    QString pathFor(const QString& text) const override;
    void takeResults(const QList<Json>& objects) override;
    void clearResults() override { m_resultats.clear(); }
    bool hasResults() const override { return !m_resultats.isEmpty(); }
    void addResultLines(QVBoxLayout* list) override;

private:
    bool isChosen(const EleveResume& eleve) const;

    // Empty when no school is chosen; the search is then refused.
    QString m_ecoleUuid;
    QList<EleveResume> m_chosen;
    std::function<void(const EleveResume&)> m_onToggle;
    // Holds the latest results in the order received, which is also the order of the lines.
    QList<EleveResume> m_resultats;
    QList<std::pair<QPointer<JoinWizardResultLine>, EleveResume>> m_lines;  // the shown lines and their pupil
};
