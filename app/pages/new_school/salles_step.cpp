/*
 * Lays out a heading for each section and a card for each of its classes, from maps owned by the
 * caller. A key joining both uuids finds a card's rooms and input, and the same key goes out with
 * its signals. The step changes no rooms itself: it reports requests and shows what it was given
 * at construction.
 */
#include "pages/new_school/salles_step.h"

#include "pages/new_school/classe_card.h"
#include "pages/new_school/surface_section.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

// Section "s1" and class "c4" give "s1|c4". The section uuid must not contain the bar, since
// sectionOf() cuts at the first one.
QString NouvelleEcoleSallesStep::classKey(const QString& sectionUuid, const QString& classeUuid)
{
    return sectionUuid + QLatin1Char('|') + classeUuid;
}

// Inverse of classKey() for the section part: "s1|c4" gives "s1", and a key without a bar comes
// back whole.
QString NouvelleEcoleSallesStep::sectionOf(const QString& classKey)
{
    return classKey.section(QLatin1Char('|'), 0, 0);
}

NouvelleEcoleSallesStep::NouvelleEcoleSallesStep(const ClassesParSection& classesParSection,
                                                 const QHash<QString, QString>& nomsSections,
                                                 const QMap<QString, QStringList>& sallesParClasse,
                                                 const QMap<QString, QLineEdit*>& inputs, QWidget* parent)
    : NouvelleEcoleStepScroll(parent)
{
    auto* content = new QWidget;
    auto* blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(0, 0, 0, 0);
    for (const auto& [sectionUuid, classes] : classesParSection) {
        // Falls back to the uuid when the section has no known name, so the heading is never
        // missing.
        auto* header = new QLabel(nomsSections.value(sectionUuid, sectionUuid));
        header->setTextFormat(Qt::PlainText);
        header->setStyleSheet(QStringLiteral("font-weight: bold; padding: 6px 10px; background: %1; color: %2; border-radius: 8px;")
                                  .arg(Theme::css(Theme::colors().primaryContainer), Theme::css(Theme::colors().onPrimaryContainer)));
        blocks->addWidget(header);
        for (const NouvelleEcoleDbItem& classe : classes) {
            const QString key = classKey(sectionUuid, classe.uuid);
            // A key absent from the maps gives an empty room list and a null input.
            auto* card = new NouvelleEcoleClasseCard(classe.nom, sallesParClasse.value(key), inputs.value(key));
            // The key is captured by copy, because the loop variable is gone by the time the
            // button is clicked.
            connect(card, &NouvelleEcoleClasseCard::addRequested, this, [this, key] { Q_EMIT addRoomRequested(key); });
            connect(card, &NouvelleEcoleClasseCard::removeRequested, this,
                    [this, key](int position) { Q_EMIT removeRoomRequested(key, position); });
            blocks->addWidget(card);
        }
        blocks->addSpacing(8);
    }
    setSurfaces({new NouvelleEcoleSurfaceSection(MaterialIcon::Kind::meetingRoom, QStringLiteral("Salles par classe"),
                                                 QStringLiteral("Pour chaque classe, saisissez les salles disponibles."), content)});
}
