/*
 * Asks which room a student should get and hands the choice back to a coroutine. ask opens the
 * dialog, suspends until it finishes, and reads m_choix if it was accepted. Picking a room sets
 * m_choix and enables the confirm button, whose click accepts the dialog.
 */
#include "pages/school/affectation_salle_dialog.h"

#include "pages/school/dialog_button_row.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AffectationSalleDialog::AffectationSalleDialog(const EleveItem& eleve, FilterOptions salles, QWidget* parent)
    : QDialog(parent), m_salles(std::move(salles))
{
    setObjectName(QStringLiteral("affectationSalleDialog"));
    const QString titre = QStringLiteral("Affecter une salle à ") + eleve.prenom + QLatin1Char(' ') + eleve.nom;
    setWindowTitle(titre);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new PlainLabel(titre, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(Theme::headlineSmall());
    title->setWordWrap(true);
    column->addWidget(title);
    auto* caption = new PlainLabel(QStringLiteral("Salle"), this);
    caption->setFont(Theme::bodySmall());
    column->addWidget(caption);
    m_salle = new QComboBox(this);
    m_salle->setObjectName(QStringLiteral("salleField"));
    m_salle->setMinimumWidth(320);
    m_salle->setMinimumHeight(40);
    // Items follow the order of m_salles because the handler below uses the combo index to look up
    // the room there. Sorting the combo or adding an extra entry would return the wrong uuid.
    for (const FilterOption& salle : m_salles)
        m_salle->addItem(salle.label, salle.uuid);
    // A combo box selects its first item when it is filled; clearing that keeps a room from
    // looking chosen before the user picks one.
    m_salle->setCurrentIndex(-1);
    column->addWidget(m_salle);
    m_affecter = DialogButtonRow::add(column, this, QStringLiteral("Affecter"), QStringLiteral("affecterButton"));
    m_affecter->setEnabled(false);
    // activated is emitted for the user's own picks, not for index changes made in code.
    connect(m_salle, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index < 0 || index >= m_salles.size())
            return;
        m_choix = m_salles[index].uuid;
        m_affecter->setEnabled(true);
    });
    connect(m_affecter, &QPushButton::clicked, this, [this] {
        if (m_choix)
            accept();
    });
}

QCoro::Task<std::optional<QString>> AffectationSalleDialog::ask(QWidget* parent, const EleveItem& eleve, FilterOptions salles)
{
    // The pointer becomes null if the dialog is destroyed, for instance with its parent, while the
    // coroutine is suspended.
    QPointer<AffectationSalleDialog> dialog = new AffectationSalleDialog(eleve, std::move(salles), parent);
    dialog->open();
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (!result)
        co_return std::nullopt;
    // The choice is copied before the dialog is scheduled for deletion. A room picked before
    // cancelling is dropped.
    const std::optional<QString> choix = *result == QDialog::Accepted ? dialog->m_choix : std::nullopt;
    dialog->deleteLater();
    co_return choix;
}
