/*
 * Builds the row and connects only the cancel button: the caller must connect the returned one and
 * decide when its dialog closes.
 */
#include "pages/school/dialog_button_row.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton* DialogButtonRow::add(QBoxLayout* column, QDialog* dialog, const QString& text, const QString& name)
{
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter typed in a field
    // would press one.
    cancel->setAutoDefault(false);
    auto* main = new QPushButton(text, dialog);
    main->setObjectName(name);
    main->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(main);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return main;
}
