#pragma once

#include "platform/ui/saving_dialog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class TextFormField;

// "Nouvelle raison": names a new reduction reason of the school and writes it.
class RaisonDialog : public SavingDialog {
    Q_OBJECT

public:
    // Writes the trimmed name and answers the new reason's uuid.
    using Creer = std::function<QCoro::Task<QString>(QString nom)>;

    RaisonDialog(Creer creer, QWidget* parent = nullptr);

    // The new reason's uuid, or nothing when the user cancels.
    static QCoro::Task<std::optional<QString>> demander(QWidget* parent, Creer creer);

    TextFormField* nomField() const { return m_nom; }

private:
    void _ajouter();

    Creer m_creer;
    TextFormField* m_nom;
    std::optional<QString> m_uuid;
};
