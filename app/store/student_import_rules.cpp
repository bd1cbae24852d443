/*
 * Turns the text fields of one list row into typed column values ready for the store, or refuses
 * the row when a name is missing. read() walks the table in rules(), and valueOf picks for each
 * column the reader of its kind: text, sex, integer or date. Fields are stripped of control
 * characters and trimmed first, and what cannot be read becomes null rather than an error. Dates
 * are tried in the ISO form, then as three separated numbers, and both end as yyyy-MM-dd text.
 */
#include "store/student_import_rules.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kDefaultSex = QStringLiteral("M");

const QStringList kNames{QStringLiteral("nom"), QStringLiteral("postnom"), QStringLiteral("prenom")};
const QString kBirthDate = QStringLiteral("date_naissance");

// QDate checks the day against the month and leap years: 29 February is valid in 2024 and gives
// none in 2023.
std::optional<QString> calendarDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date.toString(Qt::ISODate);
}

// QChar::isDigit would also accept digits of other scripts, which the subtraction of '0' in the
// callers would turn into wrong numbers.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads count ASCII digits at pos and moves past them.
std::optional<int> digitsAt(QStringView text, qsizetype& pos, int count)
{
    // On failure pos stays where it was, here and in the loop below; it moves only once all digits
    // are read.
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(pos + i);
        if (!isDigit(c))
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
    // The three reads run even after one has failed, so they are tested together. "20240305" and
    // "2024-03-05T08:30" both give 2024-03-05.
    if (!year || !month || !day)
        return std::nullopt;
    // Whatever follows the day must be a time, so "2024-03-051" is refused rather than cut short.
    if (pos < text.size() && !isTimePart(text.mid(pos)))
        return std::nullopt;
    return calendarDate(*year, *month, *day);
}

bool isDateSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// The digit count is kept because the value alone cannot tell a year written "10" from "0010";
// zero digits means no number was there.
struct Number {
    int value = 0;
    int digits = 0;
};

// Up to four ASCII digits at pos; a longer run leaves a digit at pos, which no form accepts.
Number numberAt(QStringView text, qsizetype& pos)
{
    Number number;
    while (pos < text.size() && number.digits < 4 && isDigit(text.at(pos))) {
        number.value = number.value * 10 + (text.at(pos).unicode() - '0');
        ++number.digits;
        ++pos;
    }
    return number;
}

// The latest year ending in these two digits that is not after this year.
int fullYear(int twoDigits, int thisYear)
{
    // With 2024 as this year, 24 gives 2024, while 25 gives 2025, which is later, and so becomes
    // 1925.
    const int year = thisYear - thisYear % 100 + twoDigits;
    return year > thisYear ? year - 100 : year;
}

// Three numbers parted twice by the same "/", "." or "-": year first when the first has four
// digits, else day, month and a year of four digits, or of two except after "-" (d-m-yy reads
// as well as yy-m-d).
std::optional<QString> writtenDate(QStringView text, int thisYear)
{
    Number numbers[3];
    QChar separator;
    qsizetype pos = 0;
    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            // The second separator must repeat the first: "3/5-2010" is refused.
            if (pos == text.size() || !isDateSeparator(text.at(pos)) || (n == 2 && text.at(pos) != separator))
                return std::nullopt;
            separator = text.at(pos++);
        }
        numbers[n] = numberAt(text, pos);
        if (numbers[n].digits == 0)
            return std::nullopt;
    }
    // Unlike the ISO form, nothing may follow, not even a time.
    if (pos != text.size())
        return std::nullopt;
    const auto& [first, second, third] = numbers;
    // "2010/5/3" is read here as 2010-05-03.
    if (first.digits == 4 && second.digits <= 2 && third.digits <= 2)
        return calendarDate(first.value, second.value, third.value);
    if (first.digits > 2 || second.digits > 2)
        return std::nullopt;
    // The day comes first: "3/5/2010" is 3 May, and "5/13/2010" gives none, as there is no month
    // 13.
    if (third.digits == 4)
        return calendarDate(third.value, second.value, first.value);
    // In 2024 "3/5/10" gives 2010-05-03, while "3-5-10" falls through to none.
    if (third.digits == 2 && separator != QLatin1Char('-'))
        return calendarDate(fullYear(third.value, thisYear), second.value, first.value);
    return std::nullopt;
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
    // columns() and read() both follow this list, so its order also sets the placeholders of the
    // duplicate test and the bits of the insert mask, which has room for 32 columns.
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

QVariant valueOf(const StudentImportRules::Row& row, const ColumnRule& rule, QDate today)
{
    switch (rule.kind) {
    case Kind::sex:
        // Any text in the field is kept as written; the default stands in only for an empty one,
        // so this column is not null.
        return StudentImportRules::text(row, rule.column).value_or(kDefaultSex);
    case Kind::integer: {
        // A number that cannot be read is stored as null and, unlike a birth date, is not
        // reported.
        const auto number = StudentImportRules::integer(StudentImportRules::field(row, rule.column));
        return number ? QVariant::fromValue(*number) : QVariant();
    }
    case Kind::date:
        return orNull(StudentImportRules::date(StudentImportRules::field(row, rule.column), today));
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
        return c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r';
    };
    // Looking first spares the string a detaching copy in the usual case where there is nothing to
    // remove.
    if (std::any_of(value.cbegin(), value.cend(), isControl))
        value.removeIf(isControl);
    return value;
}

std::optional<QString> StudentImportRules::text(const Row& row, const QString& key)
{
    // Control characters go before the trimming, so spaces hidden behind one are trimmed as well.
    // A field of blanks alone counts as absent.
    const QString trimmed = field(row, key).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<qint64> StudentImportRules::integer(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype start = trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-')) ? 1 : 0;
    // A lone sign, like an empty text, is no number.
    if (trimmed.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < trimmed.size(); ++i)
        if (trimmed.at(i) < QLatin1Char('0') || trimmed.at(i) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    // All digits by now, so this catches a value beyond 64 bits. "+12" gives 12, "12.0" was
    // refused at the dot.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> StudentImportRules::date(const QString& text, QDate today)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto iso = isoDate(trimmed))
        return iso;
    // Takes what the ISO form leaves: "2024-3-5" lacks the two-digit month, and is read here as
    // 2024-03-05.
    return writtenDate(trimmed, today.year());
}

std::optional<StudentImportRules::Values> StudentImportRules::read(const Row& row, QDate today)
{
    // One missing name refuses the whole row before any other column is read.
    for (const QString& key : kNames)
        if (!text(row, key))
            return std::nullopt;
    Values values;
    values.columns.reserve(rules().size());
    for (const ColumnRule& rule : rules())
        values.columns.append(rule.column, valueOf(row, rule, today));
    // Set only when something was written but not understood: "31/02/2010" is kept here with a
    // null column, while an empty field leaves both empty.
    if (values.columns.isNull(kBirthDate))
        values.unreadableBirthDate = text(row, kBirthDate);
    return values;
}
