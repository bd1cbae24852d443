/*
 * Fills its whole area with one colour and draws the initials centred in another.
 */
#include "pages/school/eleve_photo_fallback.h"

#include "platform/ui/theme.h"

#include <QPainter>

ElevePhotoFallback::ElevePhotoFallback(QString initiales, QColor fond, QColor texte, QWidget* parent)
    : QWidget(parent), m_initiales(std::move(initiales)), m_fond(fond), m_texte(texte)
{
    setObjectName(QStringLiteral("elevePhotoFallback"));
    // Mouse events pass through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ElevePhotoFallback::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fond);
    QFont font = Theme::titleLarge();
    // A pixel size fixes the height of the letters, whatever the area's size.
    font.setPixelSize(28);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(m_texte);
    painter.drawText(rect(), Qt::AlignCenter, m_initiales);
}
