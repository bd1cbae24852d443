#include "pages/student/frais_dialog_body.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

FraisDialogBody::FraisDialogBody(QDialog* dialog, const QString& titre, const QString& nomFrais, int espacement)
    : m_dialog(dialog), m_column(new QVBoxLayout(dialog))
{
    m_column->setContentsMargins(24, 24, 24, 16);
    m_column->setSpacing(12);
    m_title = new PlainLabel(titre, dialog);
    m_title->setFont(Theme::headlineSmall());
    m_column->addWidget(m_title);

    m_content = new QWidget;
    m_fields = new QVBoxLayout(m_content);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(espacement);
    auto* nom = new PlainLabel(nomFrais, m_content);
    QFont semiBold = Theme::bodyLarge();
    semiBold.setWeight(QFont::DemiBold);
    nom->setFont(semiBold);
    nom->setWordWrap(true);
    m_fields->addWidget(nom);
}

void FraisDialogBody::terminer(int hauteurMax, std::function<void()> enregistrer)
{
    auto* scroll = new QScrollArea(m_dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_content);
    scroll->setMinimumWidth(360);
    scroll->setMinimumHeight(std::min(m_content->sizeHint().height(), hauteurMax));
    m_column->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), m_dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    auto* save = new QPushButton(QStringLiteral("Enregistrer"), m_dialog);
    save->setObjectName(QStringLiteral("enregistrerButton"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    m_column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, m_dialog, std::move(enregistrer));
}
