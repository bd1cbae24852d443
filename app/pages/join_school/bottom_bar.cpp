/*
 * Lays out the wizard's three buttons and passes their clicks on as signals. It decides nothing
 * about the steps: the owner calls setState with what the current step offers, and that call alone
 * sets which buttons are shown, enabled or busy. The background and the line along the top are
 * painted by hand in theme colours.
 */
#include "pages/join_school/bottom_bar.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>

JoinWizardBottomBar::JoinWizardBottomBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomBar"));
    const ColorScheme& colors = Theme::colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);

    m_precedent = new QPushButton(QStringLiteral("Précédent"), this);
    m_precedent->setObjectName(QStringLiteral("precedentButton"));
    m_precedent->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; }"
                                              "QPushButton:hover { background: %3; }")
                                   .arg(Theme::css(colors.primary), Theme::css(colors.outline),
                                        Theme::css(colors.surfaceContainerHigh)));
    m_precedent->setIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowBack, colors.primary, 18));
    // Hidden on the first step, the button still takes its space, so the row keeps its size when
    // it appears.
    QSizePolicy keepPlace = m_precedent->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_precedent->setSizePolicy(keepPlace);
    row->addWidget(m_precedent);
    row->addStretch(1);

    m_suivant = new QPushButton(QStringLiteral("Suivant"), this);
    m_suivant->setObjectName(QStringLiteral("suivantButton"));
    m_suivant->setIcon(MaterialIcon::icon(MaterialIcon::Kind::arrowForward, colors.onPrimary, 18));
    // Right to left puts the arrow after the text instead of before it.
    m_suivant->setLayoutDirection(Qt::RightToLeft);
    row->addWidget(m_suivant);

    m_soumettre = new BusyButton(QStringLiteral("Soumettre"), this);
    m_soumettre->setObjectName(QStringLiteral("soumettreButton"));
    m_soumettre->setIcon(MaterialIcon::icon(MaterialIcon::Kind::send, colors.onPrimary, 18));
    m_soumettre->setRingPlace(BusyButton::RingPlace::icon);
    m_soumettre->setRingColor(colors.onPrimary);
    row->addWidget(m_soumettre);

    // The cast gives the braced list a single element type, which the loop needs to deduce it.
    for (QPushButton* button : {m_precedent, m_suivant, static_cast<QPushButton*>(m_soumettre)})
        button->setMinimumHeight(40);
    connect(m_precedent, &QPushButton::clicked, this, &JoinWizardBottomBar::precedentClicked);
    connect(m_suivant, &QPushButton::clicked, this, &JoinWizardBottomBar::suivantClicked);
    connect(m_soumettre, &QPushButton::clicked, this, &JoinWizardBottomBar::soumettreClicked);
    // A default State has each flag false, so no button shows until the owner describes a step.
    setState({});
}

void JoinWizardBottomBar::setState(const State& state)
{
    m_precedent->setVisible(state.offersBack);
    m_suivant->setVisible(state.offersNext);
    // Separate from visibility: a step may show the button greyed out until its choice is made.
    m_suivant->setEnabled(state.peutSuivre);
    m_soumettre->setVisible(state.offersSubmit);
    m_soumettre->setBusy(state.envoi);
}

void JoinWizardBottomBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::colors().surfaceContainerLow);
    painter.setPen(Theme::colors().outlineVariant);
    painter.drawLine(rect().topLeft(), rect().topRight());
}
