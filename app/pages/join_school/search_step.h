#pragma once

#include "services/api_response.h"

#include <QPixmap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BusyButton;
class PlainLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// A search step: a field with its search button, an error line and a result area. Its
// results live only as long as the view; the typed text belongs to the wizard.
class JoinWizardSearchStep : public QWidget {
    Q_OBJECT

public:
    struct Texts {
        QString intro;       // a line above the field, or empty
        QString hint;
        QPixmap fieldIcon;
        QString noResult;
        QPixmap idleIcon;
        QString idle;
    };

    JoinWizardSearchStep(Texts texts, const QString& text, std::function<void(const QString&)> onTextChanged,
                         QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    BusyButton* searchButton() const { return m_search; }
    std::optional<QString> erreur() const { return m_erreur; }
    bool chargement() const { return m_chargement; }
    bool rechercheEffectuee() const { return m_rechercheEffectuee; }

    QCoro::Task<void> _lancerRecherche();

protected:
    // The message that stops a search before anything is sent, or none.
    virtual std::optional<QString> refusalBeforeSending(const QString& text) const = 0;
    virtual QString pathFor(const QString& text) const = 0;
    // Replaces the results with those of the answer's objects; may throw on a malformed member.
    virtual void takeResults(const QList<Json>& objects) = 0;
    virtual void clearResults() = 0;
    virtual bool hasResults() const = 0;
    virtual void addResultLines(QVBoxLayout* list) = 0;

    // Redraws the result area, for instance after the wizard's choice changed.
    void _buildResultats();

private:
    void setErreur(std::optional<QString> erreur);
    void setChargement(bool chargement);
    QWidget* centredMessage(const QPixmap& icon, const QString& text);

    Texts m_texts;
    QLineEdit* m_field;
    QToolButton* m_clear;
    BusyButton* m_search;
    PlainLabel* m_erreurLabel;
    QVBoxLayout* m_resultArea;
    QWidget* m_resultContent = nullptr;
    std::optional<QString> m_erreur;
    bool m_chargement = false;
    bool m_rechercheEffectuee = false;
};
