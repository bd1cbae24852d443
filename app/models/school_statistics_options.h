#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed vocabularies of the school statistics: management regimes, school years,
// trimesters, levels with their cycles and options, the class labels of a level, and the
// administrative tree of provinces. Every text is stored data, matched character for character.
class SchoolStatisticsOptions {
public:
    struct EducationalProvince {
        QString name;
        QStringList subProvinces;
    };
    struct Province {
        QString name;
        QList<EducationalProvince> educationalProvinces;
    };

    static const QStringList& schoolTypeOptions();
    static const QStringList& schoolYearOptions();
    static const QStringList& trimesterOptions();

    static const QString& prescolaire();
    static const QString& primaire();
    static const QString& secondaire();
    static const QString& cycleOrientation();
    static const QString& cycleHumanites();
    // The three levels, in order.
    static const QStringList& schoolLevelOptions();
    // The two cycles of secondary education, in order.
    static const QStringList& secondaryCycles();
    static const QStringList& humanitiesOptions();

    // Exact, case-sensitive match on the three named levels; any other text has four classes.
    static const QStringList& classroomLabelsForSchoolLevel(const QString& level);

    // The tree in its own order.
    static const QList<Province>& educationalProvincesByProvince();
    static QStringList provinces();
    // Empty when the province is not in the tree.
    static QStringList educationalProvinces(const QString& province);
    // Empty when either is not in the tree.
    static QStringList subProvinces(const QString& province, const QString& educationalProvince);
};
