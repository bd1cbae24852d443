/*
 * Lays out one horizontal row: an icon in a circle, a title over a subtitle, and up to two widgets
 * at the right. Everything is built in the constructor from a Contenu. The text column has the
 * only stretch, so it takes the spare width and wraps its labels.
 */
#include "pages/parent/tab_row.h"

#include "pages/parent/parent_colors.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TabRow::TabRow(Contenu contenu, QWidget* parent)
    : QWidget(parent), m_couleur(contenu.couleur), m_titre(new PlainLabel(contenu.titre)),
      m_sousTitre(new PlainLabel(contenu.sousTitre))
{
    setObjectName(QStringLiteral("tabRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);

    auto* circle = new QLabel;
    circle->setObjectName(QStringLiteral("rowIcon"));
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(contenu.icone);
    // The radius of 20 is half the 40-pixel side, which turns the square label into a circle;
    // change both together.
    circle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 20px;").arg(Theme::css(ParentColors::teinte(m_couleur, 38))));
    row->addWidget(circle, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_titre->setObjectName(QStringLiteral("rowTitle"));
    m_titre->setFont(Theme::bodyLarge());
    m_titre->setWordWrap(true);
    m_sousTitre->setObjectName(QStringLiteral("rowSubtitle"));
    m_sousTitre->setFont(Theme::bodyMedium());
    m_sousTitre->setWordWrap(true);
    // WindowText is the role a label draws its text with, so changing it in a copy of the palette
    // dims the subtitle alone.
    QPalette dimmed = m_sousTitre->palette();
    dimmed.setColor(QPalette::WindowText, Theme::colors().onSurfaceVariant);
    m_sousTitre->setPalette(dimmed);
    texts->addWidget(m_titre);
    texts->addWidget(m_sousTitre);
    row->addLayout(texts, 1);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(4);
    // Either widget may be null and is then left out. Adding one to the layout makes it a child of
    // this row, so a widget can't be shared between rows.
    if (contenu.valeur)
        trailing->addWidget(contenu.valeur, 0, Qt::AlignRight);
    if (contenu.dessous)
        trailing->addWidget(contenu.dessous, 0, Qt::AlignRight);
    row->addLayout(trailing);
}

QString TabRow::titre() const
{
    return m_titre->text();
}

QString TabRow::sousTitre() const
{
    return m_sousTitre->text();
}
