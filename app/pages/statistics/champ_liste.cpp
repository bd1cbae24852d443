/*
 * Stacks a caption, a combo box and a hidden error line, and reports the user's pick to a
 * callback. actualiser replaces the choices, the selection and the callback together. valider then
 * reads the selection and sets or clears the error line through setErreur, which a pick by the
 * user clears too.
 */
#include "pages/statistics/champ_liste.h"

#include "pages/statistics/statistiques_style.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

ChampListe::ChampListe(const QString& label, QWidget* parent)
    : QWidget(parent), m_label(label), m_liste(new QComboBox(this)),
      m_erreur(StatistiquesStyle::texte(QString(), Theme::bodySmall(), Theme::colors().error, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(StatistiquesStyle::texte(label, Theme::bodySmall(), Theme::colors().onSurfaceVariant, this));
    m_liste->setObjectName(label);
    m_liste->setAccessibleName(label);
    m_liste->setMinimumHeight(40);
    m_liste->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_liste->setMinimumContentsLength(6);
    column->addWidget(m_liste);
    m_erreur->setObjectName(QStringLiteral("erreur"));
    m_erreur->hide();
    column->addWidget(m_erreur);
    // activated fires for the user's picks and not for setCurrentIndex, so filling the list from
    // code does not run the action.
    connect(m_liste, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        setErreur(QString());
        if (m_action && index >= 0) {
            // The action may call actualiser, which replaces m_action; the local copy keeps the
            // running function alive until it returns.
            const Action action = m_action;
            action(m_liste->itemText(index));
        }
    });
}

void ChampListe::actualiser(const QStringList& choix, const std::optional<QString>& valeur, Action action)
{
    m_action = std::move(action);
    const QSignalBlocker blocker(m_liste);
    m_liste->clear();
    m_liste->addItems(choix);
    // With no value, or one absent from choix, the index is -1: nothing is selected and valider
    // answers false.
    m_liste->setCurrentIndex(valeur ? static_cast<int>(choix.indexOf(*valeur)) : -1);
    m_liste->setEnabled(static_cast<bool>(m_action));
}

bool ChampListe::valider()
{
    const bool choisi = m_liste->currentIndex() >= 0;
    setErreur(choisi ? QString() : QStringLiteral("Champ obligatoire"));
    return choisi;
}

void ChampListe::setErreur(const QString& erreur)
{
    m_erreur->setText(erreur);
    m_erreur->setVisible(!erreur.isEmpty());
}

QString ChampListe::erreur() const
{
    return m_erreur->text();
}
