#include "models/sexe_eleve.h"

#include <QChar>

namespace {

// Lower case, without accents, blanks around or a closing dot: "  Féminin. " reads "feminin".
QString plain(const QString& sexe)
{
    QString text;
    const QString decomposed = sexe.trimmed().normalized(QString::NormalizationForm_D);
    text.reserve(decomposed.size());
    for (const QChar character : decomposed)
        if (character.category() != QChar::Mark_NonSpacing)
            text.append(character.toLower());
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

bool SexeEleve::estFille(const QString& sexe)
{
    static const QStringList filles{QStringLiteral("f"),       QStringLiteral("fille"),    
                                    QStringLiteral("fem"),     QStringLiteral("femme"),    QStringLiteral("feminin"),
                                    QStringLiteral("feminine")};
    return filles.contains(plain(sexe));
}
