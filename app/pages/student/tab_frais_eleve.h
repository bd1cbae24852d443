#pragma once

#include "mocks/eleve_item.h"

#include <QWidget>

// The record's payments section.
class TabFraisEleve : public QWidget {
    Q_OBJECT

public:
    explicit TabFraisEleve(EleveItem eleve, QWidget* parent = nullptr);

    void setEleve(const EleveItem& eleve) { m_eleve = eleve; }

private:
    EleveItem m_eleve;
};
