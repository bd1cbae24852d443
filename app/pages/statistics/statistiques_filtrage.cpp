/*
 * Turns stored rows into what the statistics list shows. Callers compose one summary per school,
 * then pass the summaries and the current selection through the filter, which tests the name
 * search first, the place and type filters next and the period last, and composes a fresh summary
 * for each school kept. The option lists for the panel and the text and number forms of values are
 * separate helpers. All functions are static and share no mutable state, so they can be called in
 * any order.
 */
#include "pages/statistics/statistiques_filtrage.h"

#include "models/school_statistics_options.h"
#include "received/unsent_change.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// An unset filter lets every row through. A set filter needs an exact, case-sensitive match, and a
// row whose column has no text fails it.
bool egal(const std::optional<QString>& filtre, const SqlRow& row, const QString& column)
{
    if (!filtre)
        return true;
    const std::optional<QString> value = row.text(column);
    return value && *value == *filtre;
}

QStringList trie(QStringList names)
{
    // QString's operator< compares UTF-16 code units, not locale order, so an accented capital
    // such as "É" (U+00C9) sorts after "Z".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
    return names;
}

} // namespace

ResumeEcole StatistiquesFiltrage::_composerResumeEcole(const SqlRow& fiche, const SqlRows& statistiques,
                                                       const SqlRows& statistiquesPersonnel)
{
    // The flag starts false and is worked out below from exactly the rows passed in. A summary
    // composed from filtered rows therefore reflects only unsent changes within those rows.
    ResumeEcole resume{fiche, statistiques, statistiquesPersonnel, false};
    const auto nonEnvoyee = [](const QString& table) {
        // The table name is captured by value because the predicate outlives the call that
        // receives it. Each list must be tested under its own table name.
        return [table](const SqlRow& row) { return UnsentChange::heldBy(table, row); };
    };
    resume.statistiquesNonSynchronisees =
        std::any_of(statistiques.begin(), statistiques.end(), nonEnvoyee(QStringLiteral("statistiques_ecole")))
        || std::any_of(statistiquesPersonnel.begin(), statistiquesPersonnel.end(),
                       nonEnvoyee(QStringLiteral("statistiques_ecole_personnel")));
    return resume;
}

QString StatistiquesFiltrage::_normaliserRecherche(const QString& text)
{
    static const std::pair<const char16_t*, QChar> replacements[] = {
        {u"àâä", QLatin1Char('a')}, {u"éèêë", QLatin1Char('e')}, {u"îï", QLatin1Char('i')},
        {u"ôö", QLatin1Char('o')},  {u"ùûü", QLatin1Char('u')},  {u"ç", QLatin1Char('c')},
    };
    // Lowering first matters: the table holds only lower-case accented letters, so "École" becomes
    // "école" and then "ecole". Replacement is one character for one, so the length stays the same
    // here.
    QString result = text.toLower();
    for (QChar& character : result)
        for (const auto& [accents, plain] : replacements)
            if (QStringView(accents).contains(character))
                character = plain;
    return result;
}

QString StatistiquesFiltrage::_clePeriodeStatistique(const SqlRow& row)
{
    // The separator keeps the two columns apart, so the end of the year can't run into the start
    // of the trimester and make two different periods share a key.
    return row.textOr(QStringLiteral("annee_scoalire")) + QChar(0) + row.textOr(QStringLiteral("trimestre"));
}

std::optional<SqlRow> StatistiquesFiltrage::_trouverStatistiquePersonnel(const SqlRow& statistique,
                                                                         const SqlRows& personnel)
{
    // The key is computed once for the whole scan. The first row of the same period wins, and
    // later duplicates are ignored.
    const QString cle = _clePeriodeStatistique(statistique);
    for (const SqlRow& row : personnel)
        if (_clePeriodeStatistique(row) == cle)
            return row;
    return std::nullopt;
}

bool StatistiquesFiltrage::_correspondPeriode(const SqlRow& row, const StatistiquesSelection& selection)
{
    return egal(selection.annee, row, QStringLiteral("annee_scoalire"))
        && egal(selection.trimestre, row, QStringLiteral("trimestre"));
}

SqlRows StatistiquesFiltrage::_filtrerParPeriode(const SqlRows& rows, const StatistiquesSelection& selection)
{
    SqlRows kept;
    for (const SqlRow& row : rows)
        if (_correspondPeriode(row, selection))
            kept.append(row);
    return kept;
}

QList<ResumeEcole> StatistiquesFiltrage::_filtrerStatistiques(const QList<ResumeEcole>& resumes,
                                                              const StatistiquesSelection& selection)
{
    // The search text goes through the same normalisation as the names below, otherwise an
    // accented query would never match. A query of spaces trims to empty and filters nothing.
    const QString cle = _normaliserRecherche(selection.recherche.trimmed());
    const bool periodeChoisie = selection.annee || selection.trimestre;
    QList<ResumeEcole> shown;
    for (const ResumeEcole& resume : resumes) {
        const SqlRow& fiche = resume.fiche;
        // A substring test: "ecole" finds a name containing "École" at any position.
        if (!cle.isEmpty() && !_normaliserRecherche(fiche.textOr(QStringLiteral("nom_etablissement"))).contains(cle))
            continue;
        if (!egal(selection.province, fiche, QStringLiteral("province"))
            || !egal(selection.provinceEducationnelle, fiche, QStringLiteral("province_educationnelle"))
            || !egal(selection.sousProvince, fiche, QStringLiteral("sous_province_educ"))
            || !egal(selection.typeEcole, fiche, QStringLiteral("type_ecole")))
            continue;
        const SqlRows statistiques = _filtrerParPeriode(resume.statistiques, selection);
        const SqlRows personnel = _filtrerParPeriode(resume.statistiquesPersonnel, selection);
        // With a year or trimester chosen, a school stays if either table has a row for that
        // period. With neither chosen, a school without any statistics is still listed.
        if (periodeChoisie && statistiques.isEmpty() && personnel.isEmpty())
            continue;
        // Composing again, rather than copying the summary, narrows the rows to the period and
        // recomputes the unsent flag for them.
        shown.append(_composerResumeEcole(fiche, statistiques, personnel));
    }
    return shown;
}

QStringList StatistiquesFiltrage::provincesTriees()
{
    return trie(SchoolStatisticsOptions::provinces());
}

QStringList StatistiquesFiltrage::provincesEducationnellesTriees(const std::optional<QString>& province)
{
    // Without a parent province there is nothing to offer, so the list is empty rather than
    // covering all provinces.
    return province ? trie(SchoolStatisticsOptions::educationalProvinces(*province)) : QStringList();
}

QStringList StatistiquesFiltrage::sousProvincesTriees(const std::optional<QString>& province,
                                                      const std::optional<QString>& provinceEducationnelle)
{
    if (!province || !provinceEducationnelle)
        return {};
    return trie(SchoolStatisticsOptions::subProvinces(*province, *provinceEducationnelle));
}

QString StatistiquesFiltrage::texteValeur(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        // The shortest form drops a zero fraction: 12.0 gives "12" and becomes "12.0" here, while
        // 0.5 is left alone. Exponent forms, infinities and NaN are excluded because a suffix
        // would spoil them.
        if (std::isfinite(number) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    return value.toString();
}

qint64 StatistiquesFiltrage::nombreValeur(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Truncation goes towards zero: 3.9 gives 3 and -3.9 gives -3. Infinities and NaN are
        // caught first, since converting them to an integer is undefined.
        return std::isfinite(number) ? static_cast<qint64>(std::trunc(number)) : 0;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    default: {
        bool ok = false;
        // Surrounding spaces are accepted, so " 12 " gives 12, but "12.5" isn't a whole number and
        // gives 0.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? number : 0;
    }
    }
}
