#pragma once

#include "platform/core/app_error.h"
#include "store/import_eleves_result.h"

#include <QString>

// An import that stopped on a row: why, and what the rows before it gave (they stay written).
class ImportElevesInterrompu : public AppError {
public:
    ImportElevesInterrompu(const QString& cause, const ImportElevesResult& dejaTraites, qsizetype lignes);

    const ImportElevesResult& dejaTraites() const { return m_dejaTraites; }
    // The cause, then how far the import went and that those rows stay.
    QString displayText() const override;

private:
    ImportElevesResult m_dejaTraites;
    qsizetype m_lignes;
};
