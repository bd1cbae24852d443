#pragma once

#include <QFrame>
#include <QIcon>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;

// One filter of the statistics list: its label over a list whose first item "Toutes" stands
// for no value. Without an action the control is disabled.
class FiltreDropdown : public QFrame {
    Q_OBJECT

public:
    using Action = std::function<void(std::optional<QString>)>;

    FiltreDropdown(const QString& label, const QIcon& icon, QWidget* parent = nullptr);

    // Shows the given value among the choices; nothing is reported back while doing so.
    void actualiser(const std::optional<QString>& valeur, const QStringList& choix, Action action);

    QString label() const { return m_label; }
    QComboBox* liste() const { return m_liste; }
    std::optional<QString> valeur() const;
    QStringList choix() const;

private:
    QString m_label;
    QComboBox* m_liste;
    Action m_action;
};
