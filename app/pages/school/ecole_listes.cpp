#include "pages/school/ecole_listes.h"

#include "database/error_text.h"
#include "platform/ui/still_shown.h"

#include <QStringList>

namespace {

std::optional<QString> echecDe(const std::exception_ptr& failure)
{
    return failure ? std::optional<QString>(errorText(failure)) : std::nullopt;
}

} // namespace

QString EcoleListes::formaterDate(const std::optional<QString>& date)
{
    if (!date || date->trimmed().isEmpty())
        return QStringLiteral("Date inconnue");
    const QString day = date->section(QLatin1Char('T'), 0, 0);
    const QStringList parts = day.split(QLatin1Char('-'));
    if (parts.size() == 3)
        return parts[2] + QLatin1Char('/') + parts[1] + QLatin1Char('/') + parts[0];
    return *date;
}

QList<EleveItem> EcoleListes::elevesDepuis(const SqlRows& rows, const Contexte& contexte)
{
    QList<EleveItem> eleves;
    eleves.reserve(rows.size());
    for (const SqlRow& row : rows) {
        EleveItem eleve;
        eleve.nom = row.textOr(QStringLiteral("nom"));
        eleve.postnom = row.textOr(QStringLiteral("postnom"));
        eleve.prenom = row.textOr(QStringLiteral("prenom"));
        eleve.dateNaissance = formaterDate(row.text(QStringLiteral("date_naissance")));
        eleve.classeNom = row.textOr(QStringLiteral("classe_nom"));
        eleve.sexe = row.textOr(QStringLiteral("sexe"));
        if (!row.isNull(QStringLiteral("photo")))
            eleve.photo = row.value(QStringLiteral("photo")).toByteArray();
        eleve.uuid = row.text(QStringLiteral("uuid"));
        eleve.salleUuid = row.text(QStringLiteral("salle_uuid"));
        eleve.lieuxNaissance = row.text(QStringLiteral("lieux_naissance"));
        eleve.adresse = row.text(QStringLiteral("adresse"));
        eleve.nomPere = row.text(QStringLiteral("nom_pere"));
        eleve.nomMere = row.text(QStringLiteral("nom_mere"));
        eleve.nomTuteur = row.text(QStringLiteral("nom_tuteur"));
        eleve.telephone1 = row.text(QStringLiteral("telephone_1"));
        eleve.telephone2 = row.text(QStringLiteral("telephone_2"));
        eleve.emailTuteur = row.text(QStringLiteral("email_tuteur"));
        eleve.matriculeEpst = row.text(QStringLiteral("matricule_epst"));
        eleve.ecoleUuid = contexte.ecoleUuid;
        eleve.anneeUuid = contexte.anneeUuid;
        eleve.sectionUuid = contexte.sectionUuid;
        eleve.classeUuid = contexte.classeUuid;
        eleve.salleNom = row.text(QStringLiteral("salle_nom"));
        eleve.conduiteScore = 100 - static_cast<int>(row.integer(QStringLiteral("total_points_retranches")).value_or(0));
        eleves << eleve;
    }
    return eleves;
}

QCoro::Task<void> EcoleListes::afficherEleves(QCoro::Task<QList<EleveItem>> chargement)
{
    const StillShown shown(this);
    m_elevesChargement = true;
    Q_EMIT changed();
    const auto eleves = co_await m_elevesLoads.load(std::move(chargement));
    if (!shown || !eleves)
        co_return;
    m_eleves = eleves->value;
    m_elevesEchec = echecDe(eleves->failure);
    m_elevesChargement = false;
    Q_EMIT elevesLus();
    Q_EMIT changed();
}

QCoro::Task<void> EcoleListes::afficherCours(QCoro::Task<SqlRows> chargement)
{
    const StillShown shown(this);
    m_coursChargement = true;
    Q_EMIT changed();
    const auto cours = co_await m_coursLoads.load(std::move(chargement));
    if (!shown || !cours)
        co_return;
    m_cours = cours->value;
    m_coursEchec = echecDe(cours->failure);
    m_coursChargement = false;
    Q_EMIT changed();
}

QCoro::Task<void> EcoleListes::afficherFrais(QCoro::Task<SqlRows> chargement)
{
    const StillShown shown(this);
    m_fraisChargement = true;
    Q_EMIT changed();
    const auto frais = co_await m_fraisLoads.load(std::move(chargement));
    if (!shown || !frais)
        co_return;
    m_frais = frais->value;
    m_fraisEchec = echecDe(frais->failure);
    m_fraisChargement = false;
    Q_EMIT changed();
}
