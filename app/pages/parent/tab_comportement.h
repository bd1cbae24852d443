/*
 * Declares the tab that lists behaviour reports and the two static mappings from gravity to look,
 * which need no instance.
 */
#pragma once

#include "models/comportement_item.h"
#include "platform/ui/material_icon.h"

#include <QColor>
#include <QList>
#include <QWidget>

class TabList;

// The child's behaviour reports, one line each, coloured by gravity.
class TabComportement : public QWidget {
    Q_OBJECT

public:
    explicit TabComportement(QList<ComportementItem> comportements, QWidget* parent = nullptr);

    // Accepts any text; whatever is neither "grave" nor "moyen" gets the mildest look.
    static QColor _couleurGravite(const QString& gravite);
    static MaterialIcon::Kind _iconeGravite(const QString& gravite);

    const QList<ComportementItem>& comportements() const { return m_comportements; }
    TabList* list() const { return m_list; }

private:
    QList<ComportementItem> m_comportements;
    // Created in the constructor, which also fills it.
    TabList* m_list = nullptr;
};
