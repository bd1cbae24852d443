#pragma once

#include "pages/new_school/db_item.h"
#include "pages/new_school/step_scroll.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <utility>

class QLineEdit;

// The wizard's third step: under each chosen section's name, a card for each of its classes
// with the rooms typed so far.
class NouvelleEcoleSallesStep : public NouvelleEcoleStepScroll {
    Q_OBJECT

public:
    using ClassesParSection = QList<std::pair<QString, QList<NouvelleEcoleDbItem>>>;

    // A class's key in the rooms and inputs maps.
    static QString classKey(const QString& sectionUuid, const QString& classeUuid);
    static QString sectionOf(const QString& classKey);

    NouvelleEcoleSallesStep(const ClassesParSection& classesParSection, const QHash<QString, QString>& nomsSections,
                            const QMap<QString, QStringList>& sallesParClasse, const QMap<QString, QLineEdit*>& inputs,
                            QWidget* parent = nullptr);

Q_SIGNALS:
    void addRoomRequested(const QString& classKey);
    void removeRoomRequested(const QString& classKey, int position);
};
