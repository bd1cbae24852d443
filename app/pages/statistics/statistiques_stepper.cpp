/*
 * Builds a row of step headers joined by thin lines and recolours it on demand. The constructor
 * only creates the widgets; icons, texts and colours come from actualiser, which must run once
 * before the row looks right. A click only reports its index through onEtape, so the row changes
 * when the owner calls actualiser.
 */
#include "pages/statistics/statistiques_stepper.h"

#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QToolButton>

StatistiquesStepper::StatistiquesStepper(QList<Etape> etapes, std::function<void(int)> onEtape, QWidget* parent)
    : QWidget(parent), m_etapes(std::move(etapes))
{
    setObjectName(QStringLiteral("statistiquesStepper"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    for (int i = 0; i < m_etapes.size(); ++i) {
        if (i > 0) {
            auto* lien = new QWidget(this);
            lien->setFixedHeight(2);
            lien->setMinimumWidth(12);
            m_liens.append(lien);
            // Lines have stretch 1 and headers none, so the spare width goes to the lines.
            row->addWidget(lien, 1, Qt::AlignVCenter);
        }
        auto* entete = new QToolButton(this);
        entete->setObjectName(QStringLiteral("etape%1").arg(i));
        // The name is set apart from the text because actualiser may empty the text.
        entete->setAccessibleName(m_etapes[i].titre);
        entete->setAutoRaise(true);
        entete->setIconSize(QSize(22, 22));
        entete->setCursor(Qt::PointingHandCursor);
        connect(entete, &QToolButton::clicked, this, [onEtape, i] { onEtape(i); });
        m_entetes.append(entete);
        row->addWidget(entete);
    }
}

void StatistiquesStepper::actualiser(int etape, bool titres)
{
    const ColorScheme& c = Theme::colors();
    for (int i = 0; i < m_entetes.size(); ++i) {
        QToolButton* entete = m_entetes[i];
        const bool atteinte = i <= etape;
        const QColor color = atteinte ? c.primary : c.onSurfaceVariant;
        // The shown step has a filled background, so its icon and text switch to onPrimary to stay
        // readable; the other headers are transparent.
        entete->setIcon(m_etapes[i].icone(i == etape ? c.onPrimary : color));
        entete->setText(titres ? m_etapes[i].titre : QString());
        entete->setToolTip(m_etapes[i].titre);
        entete->setToolButtonStyle(titres ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        entete->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; padding: 6px 10px;"
                                             " background: %1; color: %2; font-weight: %3; }")
                                  .arg(i == etape ? Theme::css(c.primary) : QStringLiteral("transparent"),
                                       Theme::css(i == etape ? c.onPrimary : color),
                                       i == etape ? QStringLiteral("600") : QStringLiteral("400")));
    }
    for (int i = 0; i < m_liens.size(); ++i)
        m_liens[i]->setStyleSheet(QStringLiteral("background: %1;")
                                      .arg(Theme::css(i + 1 <= etape ? c.primary : c.outlineVariant)));
}
