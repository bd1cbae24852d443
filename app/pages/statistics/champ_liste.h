#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class PlainLabel;
class QComboBox;

// A labelled dropdown of an entry page; "Champ obligatoire" shows under it when it must be
// chosen and is not. Without an action it is disabled.
class ChampListe : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void(const QString&)>;

    explicit ChampListe(const QString& label, QWidget* parent = nullptr);

    void actualiser(const QStringList& choix, const std::optional<QString>& valeur, Action action);
    // Answers whether a value is chosen; shows the message otherwise.
    bool valider();
    void setErreur(const QString& erreur);

    QString label() const { return m_label; }
    QComboBox* liste() const { return m_liste; }
    QString erreur() const;

private:
    QString m_label;
    QComboBox* m_liste;
    PlainLabel* m_erreur;
    Action m_action;
};
