/*
 * Builds a small form dialog as one column, heading first, then the content in the order it is
 * added, then the button row, and runs it as a coroutine. Callers add the content, then the
 * buttons, then open the dialog. The save button exists only once the button row has been built,
 * so wiring the Return key to it must come after that.
 */
#include "pages/course/course_dialog_frame.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

CourseDialogFrame::CourseDialogFrame(QWidget* parent, const QString& objectName, const QString& title)
    : m_dialog(new QDialog(parent)), m_column(new QVBoxLayout(m_dialog))
{
    m_dialog->setObjectName(objectName);
    m_dialog->setWindowTitle(title);
    m_dialog->setMinimumWidth(360);
    m_column->setContentsMargins(24, 24, 24, 16);
    m_column->setSpacing(16);
    auto* heading = new PlainLabel(title, m_dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(Theme::headlineSmall());
    m_column->addWidget(heading);
}

void CourseDialogFrame::addContent(QWidget* content)
{
    m_column->addWidget(content);
}

void CourseDialogFrame::addButtons(bool acceptsOnSave)
{
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), m_dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    // With auto-default off on both buttons, Return in a field presses neither of them unless
    // saveOnReturn links that field to saving.
    cancel->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Enregistrer"), m_dialog);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAutoDefault(false);
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(m_save);
    m_column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
    if (acceptsOnSave)
        QObject::connect(m_save, &QPushButton::clicked, m_dialog, &QDialog::accept);
}

void CourseDialogFrame::saveOnReturn(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::returnPressed, m_save, &QPushButton::click);
}

QCoro::Task<std::optional<int>> CourseDialogFrame::openFollowed(QWidget* first, LoadedForm& charge, const Ouvert& ouvert)
{
    // Follows the dialog's lifetime, as it may be destroyed with its parent while the coroutine
    // waits.
    const QPointer<QDialog> dialog = m_dialog;
    dialog->open();
    first->setFocus();
    if (ouvert)
        ouvert(&charge);
    // Suspends here; ouvert is a reference used again afterwards, so the caller must keep it alive
    // until the task ends.
    const std::optional<int> result = co_await dialogFinished(dialog.data());
    if (ouvert)
        ouvert(nullptr);
    co_return result;
}
