/*
 * Reads one row of text fields into typed values for the database, or refuses it when a name is
 * blank. read checks the names, then walks the rules table, and valueOf sends each column to text,
 * integer or date according to its kind. These all work on what field returns, which has lost its
 * control characters. Text that cannot be read as a number or a date becomes null and does not
 * refuse the row. The list of columns comes from the same table, so names and values stay in step.
 */
#include "database/student_import_rules.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kDefaultSex = QStringLiteral("M");

const QStringList kNames{QStringLiteral("nom"), QStringLiteral("postnom"), QStringLiteral("prenom")};

std::optional<QString> calendarDate(int year, int month, int day)
{
    // QDate refuses days that do not exist, so 30 February gives none.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date.toString(Qt::ISODate);
}

// Reads count ASCII digits at pos and moves past them.
std::optional<int> digitsAt(QStringView text, qsizetype& pos, int count)
{
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // A failure leaves pos where it was; the ASCII bounds also make the subtraction below
        // yield 0 to 9.
        const QChar c = text.at(pos + i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    pos += count;
    return value;
}

void skipDash(QStringView text, qsizetype& pos)
{
    if (pos < text.size() && text.at(pos) == QLatin1Char('-'))
        ++pos;
}

// Hours, optional minutes, seconds and fraction, optional zone.
bool isTimePart(QStringView text)
{
    // Each finer unit needs the one before it: "T08:30:15.25+02:00" and " 0830" fit, "T8:30" and
    // "T08.5" do not.
    static const QRegularExpression pattern(QStringLiteral(
        "^[ T][0-9]{2}(?::?[0-9]{2}(?::?[0-9]{2}(?:[.,][0-9]+)?)?)?( ?[zZ]| ?[-+][0-9]{2}(?::?[0-9]{2})?)?$"));
    return pattern.match(text).hasMatch();
}

// Four-digit year, two-digit month and day, dashes optional, then an optional time part.
std::optional<QString> isoDate(QStringView text)
{
    qsizetype pos = 0;
    const auto year = digitsAt(text, pos, 4);
    skipDash(text, pos);
    const auto month = digitsAt(text, pos, 2);
    skipDash(text, pos);
    const auto day = digitsAt(text, pos, 2);
    // The three reads run on after a failure and are judged together here. "20240512" and
    // "2024-05-12" both give 2024, 5 and 12.
    if (!year || !month || !day)
        return std::nullopt;
    // Whatever follows the day must be a time in full. Its form alone is checked and it is then
    // dropped, so the zone never shifts the date.
    if (pos < text.size() && !isTimePart(text.mid(pos)))
        return std::nullopt;
    return calendarDate(*year, *month, *day);
}

// d/m/yyyy or d-m-yyyy, day and month of one or two characters.
std::optional<QString> dayMonthYear(QStringView text)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    // Going one step past the last character closes the final part, which no separator follows.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('/')) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3 || parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() != 4)
        return std::nullopt;
    // Padding gives isoDate its fixed widths: 5/4/2024 becomes 2024-04-05. An empty day turns into
    // "00", which isoDate refuses.
    const QString iso = parts[2].toString() + QLatin1Char('-') + parts[1].toString().rightJustified(2, QLatin1Char('0'))
        + QLatin1Char('-') + parts[0].toString().rightJustified(2, QLatin1Char('0'));
    return isoDate(iso);
}

QVariant orNull(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

enum class Kind { text, sex, integer, date };

struct ColumnRule {
    QString column;
    Kind kind;
};

// The seventeen columns in the order of the duplicate test, with how each is read.
const QList<ColumnRule>& rules()
{
    static const QList<ColumnRule> all{{QStringLiteral("nom"), Kind::text},
                                       {QStringLiteral("postnom"), Kind::text},
                                       {QStringLiteral("prenom"), Kind::text},
                                       {QStringLiteral("sexe"), Kind::sex},
                                       {QStringLiteral("date_naissance"), Kind::date},
                                       {QStringLiteral("lieux_naissance"), Kind::text},
                                       {QStringLiteral("nom_pere"), Kind::text},
                                       {QStringLiteral("nom_mere"), Kind::text},
                                       {QStringLiteral("nom_tuteur"), Kind::text},
                                       {QStringLiteral("adresse"), Kind::text},
                                       {QStringLiteral("telephone_1"), Kind::text},
                                       {QStringLiteral("telephone_2"), Kind::text},
                                       {QStringLiteral("email_tuteur"), Kind::text},
                                       {QStringLiteral("matricule_epst"), Kind::text},
                                       {QStringLiteral("province_origine_id"), Kind::integer},
                                       {QStringLiteral("territoire_origine_id"), Kind::integer},
                                       {QStringLiteral("date_inscription"), Kind::date}};
    return all;
}

QVariant valueOf(const StudentImportRules::Row& row, const ColumnRule& rule)
{
    switch (rule.kind) {
    case Kind::sex:
        // A blank sex falls back to the default; other text is passed on without being compared
        // with a list.
        return StudentImportRules::text(row, rule.column).value_or(kDefaultSex);
    case Kind::integer: {
        const auto number = StudentImportRules::integer(StudentImportRules::field(row, rule.column));
        return number ? QVariant::fromValue(*number) : QVariant();
    }
    case Kind::date:
        return orNull(StudentImportRules::date(StudentImportRules::field(row, rule.column)));
    case Kind::text:
        break;
    }
    return orNull(StudentImportRules::text(row, rule.column));
}

} // namespace

const QStringList& StudentImportRules::columns()
{
    static const QStringList all = [] {
        QStringList names;
        for (const ColumnRule& rule : rules())
            names.append(rule.column);
        return names;
    }();
    return all;
}

QString StudentImportRules::field(const Row& row, const QString& key)
{
    QString value = row.value(key);
    const auto isControl = [](QChar c) {
        // Tabs and line breaks are control characters too, but stay inside the value; text,
        // integer and date trim them only at the ends.
        return c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r';
    };
    if (std::any_of(value.cbegin(), value.cend(), isControl))
        value.removeIf(isControl);
    return value;
}

std::optional<QString> StudentImportRules::text(const Row& row, const QString& key)
{
    const QString trimmed = field(row, key).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<qint64> StudentImportRules::integer(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype start = trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-')) ? 1 : 0;
    // True for an empty text and for a sign alone.
    if (trimmed.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < trimmed.size(); ++i)
        if (trimmed.at(i) < QLatin1Char('0') || trimmed.at(i) > QLatin1Char('9'))
            return std::nullopt;
    // With only digits left, the conversion can still fail on overflow: 9223372036854775807 fits a
    // qint64, 9223372036854775808 does not.
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> StudentImportRules::date(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // No text fits both forms: the first needs four digits at the start, the second a separator
    // among the first three characters. 05/04/2024 is 5 April, never 4 May.
    if (auto iso = isoDate(trimmed))
        return iso;
    return dayMonthYear(trimmed);
}

std::optional<SqlRow> StudentImportRules::read(const Row& row)
{
    // The test uses the trimmed text, so a name made of spaces refuses the row like an empty one.
    for (const QString& key : kNames)
        if (!text(row, key))
            return std::nullopt;
    SqlRow values;
    // Each rule inserts its column even when the value is null, so a row that passes has all of
    // columns().
    for (const ColumnRule& rule : rules())
        values.insert(rule.column, valueOf(row, rule));
    return values;
}
