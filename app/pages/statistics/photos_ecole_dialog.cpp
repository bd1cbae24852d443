/*
 * Shows a set of photos in a pager, under a header with a title, a counter and a close button. The
 * arrows ask the pager to move; its indexChange signal then leads to actualiser, which derives the
 * counter and the arrows' visibility from the pager's index. The arrows float over the pager
 * outside the layout, so resizeEvent places them by hand.
 */
#include "pages/statistics/photos_ecole_dialog.h"

#include "pages/statistics/photo_zoom_view.h"
#include "pages/statistics/statistiques_pager.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PhotosEcoleDialog::PhotosEcoleDialog(const QString& nom, const QList<QByteArray>& photos, QWidget* parent)
    : QDialog(parent), m_nombre(static_cast<int>(photos.size())), m_pager(new StatistiquesPager(this))
{
    setObjectName(QStringLiteral("photosEcoleDialog"));
    const QString titre = nom.isEmpty() ? QStringLiteral("Photos de l’établissement") : nom;
    setWindowTitle(titre);
    const ColorScheme& c = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 8, 8);
    auto* icone = new QLabel(this);
    icone->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::photoLibrary, c.primary, 22));
    row->addWidget(icone);
    auto* nomLabel = StatistiquesStyle::texte(titre, Theme::titleMedium(), c.onSurface, this);
    nomLabel->setObjectName(QStringLiteral("nomPhotos"));
    row->addWidget(nomLabel, 1);
    m_compteur = StatistiquesStyle::texte(QString(), Theme::bodyMedium(), c.onSurfaceVariant, this);
    m_compteur->setObjectName(QStringLiteral("compteurPhotos"));
    row->addWidget(m_compteur);
    auto* fermer = StatistiquesStyle::boutonIcone(MaterialIcon::icon(MaterialIcon::Kind::clear, c.onSurfaceVariant),
                                                  QStringLiteral("Fermer"), this);
    fermer->setObjectName(QStringLiteral("fermerPhotos"));
    connect(fermer, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(fermer);
    column->addLayout(row);
    column->addWidget(StatistiquesStyle::separateur(this));
    QList<QWidget*> pages;
    // Each view decodes its photo on construction, so the whole set is decoded before the dialog
    // shows. The pages have no parent here and are handed to the pager.
    for (const QByteArray& photo : photos)
        pages.append(new PhotoZoomView(photo));
    m_pager->setPages(pages);
    column->addWidget(m_pager, 1);
    // Both arrows are children of the dialog and are not added to the column: they take no room
    // from the photo.
    m_precedente = StatistiquesStyle::boutonIcone(MaterialIcon::icon(MaterialIcon::Kind::chevronLeft, c.onSurface),
                                                  QStringLiteral("Photo précédente"), this);
    m_suivante = StatistiquesStyle::boutonIcone(MaterialIcon::icon(MaterialIcon::Kind::chevronRight, c.onSurface),
                                                QStringLiteral("Photo suivante"), this);
    for (QToolButton* arrow : {m_precedente, m_suivante})
        arrow->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; background: %1; }")
                                 .arg(Theme::css(c.surfaceContainerHighest)));
    // No bounds are checked here: actualiser hides the arrow that has no neighbour to go to, which
    // keeps the requested index in range.
    connect(m_precedente, &QToolButton::clicked, this, [this] { m_pager->animerVers(m_pager->index() - 1); });
    connect(m_suivante, &QToolButton::clicked, this, [this] { m_pager->animerVers(m_pager->index() + 1); });
    // Connected once the counter and both arrows exist, since actualiser uses all three. A change
    // signalled during setPages is not heard, which the direct call at the end of the constructor
    // makes up for.
    connect(m_pager, &StatistiquesPager::indexChange, this, [this] { actualiser(); });
    // At most 900 x 680, 20 pixels inside the window.
    QSize size(900, 680);
    // boundedTo takes the smaller value of each dimension on its own: a 1200 x 700 window leaves
    // 1160 x 660, and the dialog becomes 900 x 660.
    if (parent && parent->window())
        size = size.boundedTo(parent->window()->size() - QSize(40, 40));
    resize(size);
    actualiser();
}

void PhotosEcoleDialog::actualiser()
{
    const int index = m_pager->index();
    // The pager counts from 0 and the reader from 1: index 0 of 5 photos reads "1 / 5".
    m_compteur->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(m_nombre));
    // With 5 photos, index 0 shows only the next arrow, index 4 only the previous one, and those
    // between show both. A single photo shows neither.
    m_precedente->setVisible(m_nombre >= 2 && index > 0);
    m_suivante->setVisible(m_nombre >= 2 && index < m_nombre - 1);
    // The arrows and the pager are siblings, so the arrows must be on top to be seen and clicked.
    m_precedente->raise();
    m_suivante->raise();
}

void PhotosEcoleDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The pager's geometry is in the dialog's coordinates, the same ones move() uses for the
    // arrows, so no mapping is needed.
    const QRect area = m_pager->geometry();
    m_precedente->move(area.left() + 8, area.center().y() - m_precedente->height() / 2);
    // The arrow's own width is taken off because move() sets its left edge: with a right edge at
    // 859 and a width of 36, x is 859 - 8 - 36 = 815.
    m_suivante->move(area.right() - 8 - m_suivante->width(), area.center().y() - m_suivante->height() / 2);
}
