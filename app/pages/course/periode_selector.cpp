/*
 * Draws a rounded field around a combo box whose entries show a period's name and carry its uuid
 * as data. The uuid travels both ways: choisir looks it up to select an entry, and a user's pick
 * hands the entry's uuid to onChoisie.
 */
#include "pages/course/periode_selector.h"

#include "pages/course/course_buttons.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

PeriodeSelector::PeriodeSelector(const Periodes& periodes, const std::optional<QString>& choisie,
                                 std::function<void(QString)> onChoisie, QWidget* parent)
    : QWidget(parent), m_box(new QComboBox(this))
{
    setObjectName(QStringLiteral("periodeSelector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 10, 8);
    row->setSpacing(10);
    auto* picture = new QLabel(this);
    picture->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::calendarToday, Theme::colors().primary, 22));
    row->addWidget(picture);
    m_box->setObjectName(QStringLiteral("periodeBox"));
    m_box->setAccessibleName(QStringLiteral("Période"));
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_box->setMinimumContentsLength(6);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    CourseButtons::dressCombo(m_box);
    for (const Periode& periode : periodes)
        m_box->addItem(periode.nom, periode.uuid);
    // Filling an empty combo box selects its first entry; this puts the chosen one, or none, in
    // its place.
    choisir(choisie);
    row->addWidget(m_box, 1);
    // activated fires on a user's pick and not on setCurrentIndex, so choisir does not call
    // onChoisie back.
    connect(m_box, &QComboBox::activated, this, [this, onChoisie = std::move(onChoisie)](int index) {
        if (index >= 0 && onChoisie)
            onChoisie(m_box->itemData(index).toString());
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(64);
}

void PeriodeSelector::choisir(const std::optional<QString>& choisie)
{
    // findData gives -1 for an unknown uuid, the same index that shows no entry.
    m_box->setCurrentIndex(choisie ? m_box->findData(*choisie) : -1);
}

void PeriodeSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::colors().outlineVariant, 1));
    painter.setBrush(Theme::colors().surfaceContainerLow);
    // The half-pixel inset keeps the 1 px outline sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
