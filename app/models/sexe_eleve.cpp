#include "models/sexe_eleve.h"

#include "platform/core/folded_text.h"

#include <QStringList>

namespace {

// Without accents, letter case, blanks around or a closing dot: "  Féminin. " reads "feminin".
QString plain(const QString& sexe)
{
    QString text = FoldedText::of(sexe.trimmed());
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

bool SexeEleve::estFille(const QString& sexe)
{
    static const QStringList filles{QStringLiteral("f"),     QStringLiteral("fille"),   QStringLiteral("fem"),
                                    QStringLiteral("femme"), QStringLiteral("feminin"), QStringLiteral("feminine")};
    return filles.contains(plain(sexe));
}
