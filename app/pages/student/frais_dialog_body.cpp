#include "pages/student/frais_dialog_body.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keeps the fields' scroll area as tall as its content, so that an error line appearing under a
// field makes the dialog grow rather than push the next field behind a scroll bar. Only a
// window too short for the whole content makes the fields scroll.
class FitToContent : public QObject {
public:
    FitToContent(QDialog* dialog, QScrollArea* scroll, int hauteurMax)
        : QObject(dialog), m_dialog(dialog), m_scroll(scroll), m_hauteurMax(hauteurMax)
    {
        scroll->widget()->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    int room() const
    {
        const QWidget* window = m_dialog->parentWidget() ? m_dialog->parentWidget()->window() : nullptr;
        if (!window)
            return m_hauteurMax;
        // The dialog's title and buttons stay in sight with a margin around it.
        const int autour = m_dialog->height() - m_scroll->height() + 48;
        return std::max(m_hauteurMax, window->height() - autour);
    }

    void fit()
    {
        const int wanted = std::min(m_scroll->widget()->sizeHint().height(), room());
        if (wanted == m_scroll->minimumHeight())
            return;
        m_scroll->setMinimumHeight(wanted);
        if (m_dialog->isVisible())
            m_dialog->adjustSize();
    }

    QDialog* m_dialog;
    QScrollArea* m_scroll;
    int m_hauteurMax;
};

} // namespace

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
    m_column->addWidget(scroll);
    new FitToContent(m_dialog, scroll, hauteurMax);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), m_dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("flat", true);
    auto* save = new QPushButton(QStringLiteral("Enregistrer"), m_dialog);
    save->setObjectName(QStringLiteral("enregistrerButton"));
    // Enter in a field saves: it must never press "Annuler" and lose what was typed.
    cancel->setAutoDefault(false);
    save->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    m_column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, m_dialog, std::move(enregistrer));
}
