#pragma once

#include "models/ecole_avec_role.h"
#include "models/eleve_resume.h"
#include "services/api_response.h"

#include <QList>
#include <QString>

// What the wizard's two searches send and how it reads their answers.
namespace JoinWizardSearchRecords {

// A query value as an HTML form encodes it: UTF-8, percent escapes, a blank as "+".
QString formEncoded(const QString& value);

QString ecoleSearchPath(const QString& query);
QString eleveSearchPath(const QString& ecoleUuid, const QString& nomEleve);

// A search answer counts when its status is 2xx and its "status" is "ok".
bool answerCounts(const JsonResponse& response);
// The objects of the answer's "data" list, in the server's order; other elements are skipped.
QList<Json> dataObjects(const JsonResponse& response);

// Both throw a TypeError when a number member holds something else.
EcoleAvecRole ecoleFrom(const Json& object);
EleveResume eleveFrom(const Json& object);

// "Erreur serveur (HTTP n)", the reason when there is one, then ".".
QString serverErrorLine(const JsonResponse& response);

} // namespace JoinWizardSearchRecords
