/*
 * Carries an import's stopping cause with the counts reached so far, and words both into one
 * message for the user.
 */
#include "store/import_eleves_interrompu.h"

ImportElevesInterrompu::ImportElevesInterrompu(const QString& cause, const ImportElevesResult& dejaTraites,
                                               qsizetype lignes)
    : AppError(cause), m_dejaTraites(dejaTraites), m_lignes(lignes)
{
}

QString ImportElevesInterrompu::displayText() const
{
    // Skipped rows count as handled too: 3 inserted, 1 duplicate and 1 incomplete give 5 rows, of
    // which 3 are reported as stored.
    const int traitees = m_dejaTraites.inseres + m_dejaTraites.doublons + m_dejaTraites.manquants;
    const QString stored = m_dejaTraites.inseres == 0
        ? QStringLiteral("aucun élève n'avait encore été enregistré")
        : QStringLiteral("les %1 élève(s) déjà enregistré(s) le restent").arg(m_dejaTraites.inseres);
    return message()
        + QStringLiteral(" L'importation s'est arrêtée après %1 ligne(s) sur %2 : %3 ; les lignes suivantes n'ont pas "
                         "été importées.")
              .arg(traitees)
              .arg(m_lignes)
              .arg(stored);
}
