#pragma once

#include "services/api_response.h"
#include "services/statistiques_ecole_envoi_result.h"
#include "services/statistiques_ecole_telechargement_result.h"
#include "sqlite/sql_row.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SqlConnection;

// Exchanges the school statistics sheets with the server, only when the statistics pages ask.
// Every failure is thrown with a French message for the page to show; nothing is kept between
// calls.
class StatistiquesEcoleService {
public:
    static StatistiquesEcoleService& instance();

    // The waiting rows of one sheet of the local user: the sheet, its pupil rows, its staff rows.
    QCoro::Task<StatistiquesEcoleEnvoiResult> envoyerEcole(QString infoEcoleUuid);
    // Every waiting row of the local user, the deleted sheets last.
    QCoro::Task<StatistiquesEcoleEnvoiResult> envoyerEnAttente();
    // An empty text means no filter at that level.
    QCoro::Task<StatistiquesEcoleTelechargementResult> telecharger(QString province, QString provinceEducationnelle,
                                                                   QString sousProvinceEduc);

private:
    using Connection = std::shared_ptr<SqlConnection>;

    struct LignesEnAttente {
        SqlRows fiches;
        SqlRows eleves;
        SqlRows personnel;
        SqlRows fichesSupprimees;
        int total() const
        {
            return static_cast<int>(fiches.size() + eleves.size() + personnel.size() + fichesSupprimees.size());
        }
    };

    StatistiquesEcoleService() = default;

    QCoro::Task<StatistiquesEcoleEnvoiResult> _envoyer(std::optional<QString> infoEcoleUuid);
    static QCoro::Task<LignesEnAttente> _lignesEnAttente(Connection connection, QString utilisateurUuid,
                                                         std::optional<QString> infoEcoleUuid);
    QCoro::Task<int> _envoyerInfosEcole(Connection connection, SqlRows fiches);
    // Answers whether the server's stamp was recorded.
    QCoro::Task<bool> _envoyerInfoEcole(Connection connection, SqlRow fiche);
    static QCoro::Task<bool> _marquerInfoEcoleSynchronisee(Connection connection, QString infoEcoleUuid,
                                                           Json answer);
    QCoro::Task<int> _envoyerLot(Connection connection, QString path, SqlRows rows, QString table);
    // refusalTail follows "Erreur serveur (<status>)" when the refusal carries no error text.
    QCoro::Task<Json> _telechargerListe(QString path, Json body, QString refusalTail, QString invalid);

    static QString _prefix();
    // The answer's data when it is an object, otherwise the whole decoded answer.
    static Json _answerObject(const JsonResponse& response);
    [[noreturn]] static void _refuse(const JsonResponse& response, const QString& fallback);
};
