/*
 * Declares a widget that holds its own payment list and builds all its content once, in the
 * constructor. No method replaces the payments, so showing others takes a new widget.
 */
#pragma once

#include "models/paiement_eleve_item.h"
#include "platform/ui/material_icon.h"

#include <QColor>
#include <QList>
#include <QWidget>

class StatCard;
class TabList;

// The child's payments: the paid and pending totals (one per currency), then one line per payment.
class TabPaiements : public QWidget {
    Q_OBJECT

public:
    explicit TabPaiements(QList<PaiementEleveItem> paiements, QWidget* parent = nullptr);

    // Static, so the status mapping can be used without building the widget.
    static QColor _couleurStatut(const QString& statut);
    static MaterialIcon::Kind _iconeStatut(const QString& statut);

    const QList<PaiementEleveItem>& paiements() const { return m_paiements; }
    StatCard* totalPaye() const { return m_totalPaye; }
    StatCard* totalEnAttente() const { return m_totalEnAttente; }
    TabList* list() const { return m_list; }

private:
    QWidget* _buildTotaux();

    QList<PaiementEleveItem> m_paiements;
    // Set during construction; the widget tree owns what these pointers refer to.
    StatCard* m_totalPaye = nullptr;
    StatCard* m_totalEnAttente = nullptr;
    TabList* m_list = nullptr;
};
