/*
 * Builds one card that sums up a pupil statistics row: a heading with term, year, level and draft
 * state, four lines of totals split in two parts, then a grid of rooms. The constructor reads both
 * rows once and turns them into child widgets without keeping the rows, so showing other data
 * means building another card. Pupil figures and rooms come from the first row; the three staff
 * lines come from the optional second row and show zeros without it. The static helpers turn cells
 * into numbers and texts and touch no widget.
 */
#include "pages/statistics/statistique_resume.h"

#include "models/school_statistics_options.h"
#include "pages/statistics/statistiques_filtrage.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// "<label> <count>" with the count in bold, right-aligned, scaled down to fit.
class ValeurStatistique : public QWidget {
public:
    // The horizontal policy ignores any width hint, so the stretch factors in ligne() alone decide
    // the width. The text is painted by hand, so the accessible name is what exposes it to
    // assistive tools.
    ValeurStatistique(const QString& label, qint64 count, QWidget* parent) : QWidget(parent), m_label(label), m_count(count)
    {
        setMinimumHeight(20);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAccessibleName(label + QLatin1Char(' ') + QString::number(count));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QFont plain = Theme::bodySmall();
        QFont bold = plain;
        bold.setBold(true);
        const QString label = m_label + QLatin1Char(' ');
        const QString count = QString::number(m_count);
        qreal needed = QFontMetricsF(plain).horizontalAdvance(label) + QFontMetricsF(bold).horizontalAdvance(count);
        // Shrinks both fonts by the same ratio: with 80 needed and 60 available the scale is 0.75,
        // so 12 pixels become 9. The size stops at 6 pixels to stay legible. This relies on a
        // theme font sized in pixels, because pixelSize() returns -1 for one set in points.
        if (needed > width() && needed > 0) {
            const qreal scale = width() / needed;
            plain.setPixelSize(qMax(6, int(plain.pixelSize() * scale)));
            bold.setPixelSize(plain.pixelSize());
            // The size was cut to a whole pixel and may have hit the floor, so the real width
            // differs from the scaled one and must be measured again for right alignment.
            needed = QFontMetricsF(plain).horizontalAdvance(label) + QFontMetricsF(bold).horizontalAdvance(count);
        }
        // If the text is still too wide at the smallest size, x is negative: the start of the
        // label is clipped and the count at the right edge stays visible.
        qreal x = width() - needed;
        // Centres the text vertically and gives both parts one baseline. With height 20, ascent 12
        // and descent 4 the baseline is 14, so the text spans 2 to 18.
        const int baseline = (height() + QFontMetrics(plain).ascent() - QFontMetrics(plain).descent()) / 2;
        painter.setPen(Theme::colors().onSurfaceVariant);
        painter.setFont(plain);
        painter.drawText(QPointF(x, baseline), label);
        x += QFontMetricsF(plain).horizontalAdvance(label);
        painter.setPen(Theme::colors().onSurface);
        painter.setFont(bold);
        painter.drawText(QPointF(x, baseline), count);
    }

private:
    QString m_label;
    qint64 m_count;
};

// Shares the width 3:2:1:1 between the title, the total and the two parts. At 368 pixels, three
// gaps of 6 leave 350, giving 150, 100, 50 and 50. Because the title ignores its own width too,
// the columns line up from one line to the next.
QWidget* ligne(const QString& label, qint64 total, const QString& premier, qint64 nombrePremier, const QString& second,
               qint64 nombreSecond, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("ligne:") + label);
    // Each arg() call fills the lowest marker left, so a label must not contain a marker such as
    // %2 itself. The result looks like "Ouvriers|5|3|2".
    widget->setAccessibleDescription(QStringLiteral("%1|%2|%3|%4").arg(label).arg(total).arg(nombrePremier).arg(nombreSecond));
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* titre = StatistiquesStyle::texte(QString(), Theme::bodyMedium(), Theme::colors().onSurface, widget);
    titre->setText(label);
    titre->setMinimumWidth(10);
    titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(titre, 3);
    row->addWidget(new ValeurStatistique(QStringLiteral("Total"), total, widget), 2);
    row->addWidget(new ValeurStatistique(premier, nombrePremier, widget), 1);
    row->addWidget(new ValeurStatistique(second, nombreSecond, widget), 1);
    return widget;
}

QWidget* salleParAnnee(const QString& label, const QString& count, QWidget* parent)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("salle"));
    tile->setAccessibleName(label + QLatin1Char('=') + count);
    tile->setMinimumHeight(38);
    // The selector names the object so that the background stays on the tile. A bare QFrame rule
    // would also reach any child QLabel, since QLabel derives from QFrame.
    tile->setStyleSheet(QStringLiteral("QFrame#salle { background: %1; border-radius: 8px; }")
                            .arg(Theme::css(Theme::colors().surfaceContainerHigh)));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 4, 10, 4);
    auto* name = StatistiquesStyle::texte(label, Theme::bodySmall(), Theme::colors().onSurfaceVariant, tile);
    name->setMinimumWidth(10);
    // The name gives up its width first and takes what is left over, so a long class name cannot
    // squeeze the count.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(name, 1);
    QFont bold = Theme::bodyMedium();
    bold.setBold(true);
    row->addWidget(StatistiquesStyle::texte(count, bold, Theme::colors().onSurface, tile));
    return tile;
}

} // namespace

StatistiqueResume::StatistiqueResume(const SqlRow& p, const std::optional<SqlRow>& s, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statistiqueResume"));
    StatistiquesStyle::cadre(this, Theme::colors().surfaceContainerLowest, 10);
    const ColorScheme& c = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    const bool brouillon = estBrouillon(p);
    auto* entete = new QHBoxLayout;
    auto* icone = new QLabel(this);
    icone->setPixmap(brouillon ? MaterialIcon::pixmap(MaterialIcon::Kind::editNote, c.tertiary, 20)
                               : MaterialIcon::pixmap(MaterialIcon::Kind::check, c.primary, 20));
    entete->addWidget(icone, 0, Qt::AlignTop);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(0);
    QFont bold = Theme::bodyMedium();
    bold.setBold(true);
    auto* titre = StatistiquesStyle::texte(p.text(QStringLiteral("trimestre")).value_or(QStringLiteral("Trimestre non défini"))
                                               + QStringLiteral(" · ")
                                               + p.text(QStringLiteral("annee_scoalire")).value_or(QStringLiteral("Année non définie")),
                                           bold, c.onSurface, this);
    titre->setObjectName(QStringLiteral("titreResume"));
    titre->setWordWrap(true);
    textes->addWidget(titre);
    auto* niveau = StatistiquesStyle::texte(p.text(QStringLiteral("niveau_option")).value_or(QStringLiteral("Niveau non défini"))
                                                + QStringLiteral(" · ")
                                                + (brouillon ? QStringLiteral("Brouillon") : QStringLiteral("Terminée")),
                                            Theme::bodySmall(), c.onSurfaceVariant, this);
    niveau->setObjectName(QStringLiteral("niveauResume"));
    niveau->setWordWrap(true);
    textes->addWidget(niveau);
    entete->addLayout(textes, 1);
    column->addLayout(entete);
    column->addWidget(StatistiquesStyle::separateur(this));

    // The helpers take an optional row. Wrapping the pupil row once avoids building a temporary
    // copy of it for each call below.
    const std::optional<SqlRow> eleves = p;
    column->addWidget(ligne(QStringLiteral("Élèves"),
                            _total(eleves, "nbre_eleve", "nbre_eleve_garcon", "nbre_eleve_fille"), QStringLiteral("G"),
                            _nombre(eleves, "nbre_eleve_garcon"), QStringLiteral("F"), _nombre(eleves, "nbre_eleve_fille"), this));
    column->addWidget(ligne(QStringLiteral("Enseignants"),
                            _total(s, "nbre_enseignant", "nbre_enseignant_homme", "nbre_enseignant_femme"),
                            QStringLiteral("H"), _nombre(s, "nbre_enseignant_homme"), QStringLiteral("F"),
                            _nombre(s, "nbre_enseignant_femme"), this));
    column->addWidget(ligne(QStringLiteral("Administratifs"),
                            _total(s, "nbre_administratif", "nbre_administratif_h", "nbre_administratif_f"),
                            QStringLiteral("H"), _nombre(s, "nbre_administratif_h"), QStringLiteral("F"),
                            _nombre(s, "nbre_administratif_f"), this));
    column->addWidget(ligne(QStringLiteral("Ouvriers"), _total(s, "nbre_ouvrier", "nbre_ouvrier_h", "nbre_ouvrier_f"),
                            QStringLiteral("H"), _nombre(s, "nbre_ouvrier_h"), QStringLiteral("F"),
                            _nombre(s, "nbre_ouvrier_f"), this));

    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Salles par année"), bold, c.onSurface, this));
    auto* grille = new QGridLayout;
    grille->setSpacing(6);
    const QStringList& labels =
        SchoolStatisticsOptions::classroomLabelsForSchoolLevel(p.textOr(QStringLiteral("niveau_option")));
    // Holds one entry for each label because sallesParClasse() reads the same level from the same
    // row, which is what makes salles[i] valid in the loop. Tiles fill two columns row by row:
    // index 3 lands in row 1, column 1.
    const QStringList salles = sallesParClasse(p);
    for (int i = 0; i < labels.size(); ++i)
        grille->addWidget(salleParAnnee(labels[i], salles[i], this), i / 2, i % 2);
    grille->setColumnStretch(0, 1);
    grille->setColumnStretch(1, 1);
    column->addLayout(grille);
    // Takes up spare height so that the content stays at the top when the card is taller than it
    // needs.
    column->addStretch(1);
}

bool StatistiqueResume::estBrouillon(const SqlRow& row)
{
    const QVariant value = row.value(QStringLiteral("terminee"));
    // The null test has to stay: a missing value reads as 0, which would mark the row as a draft.
    // As written, a row without a value counts as finished, and only an explicit 0 makes a draft.
    return !value.isNull() && value.isValid() && StatistiquesFiltrage::nombreValeur(value) == 0;
}

qint64 StatistiqueResume::_nombre(const std::optional<SqlRow>& row, const QString& column)
{
    return row ? StatistiquesFiltrage::nombreValeur(row->value(column)) : 0;
}

// Only a stored 0 falls through to the parts. Stored 0 with parts 70 and 50 gives 120, while
// stored 100 with the same parts stays 100, so a displayed total may differ from the sum beside
// it. A negative stored total is returned unchanged.
qint64 StatistiqueResume::_total(const std::optional<SqlRow>& row, const QString& total, const QString& premier,
                                 const QString& second)
{
    const qint64 stored = _nombre(row, total);
    if (stored != 0)
        return stored;
    const qint64 sum = _nombre(row, premier) + _nombre(row, second);
    return sum > 0 ? sum : 0;
}

// Matches the pieces of nbre_salle to the labels by position, so the order of the labels gives
// each count its meaning. With four labels, "3| |2" gives 3, 0, 2, 0; pieces beyond the last label
// are dropped. The pieces stay text and are not checked to be numbers.
QStringList StatistiqueResume::sallesParClasse(const SqlRow& statistique)
{
    const QStringList& labels =
        SchoolStatisticsOptions::classroomLabelsForSchoolLevel(statistique.textOr(QStringLiteral("niveau_option")));
    const QStringList pieces =
        StatistiquesFiltrage::texteValeur(statistique.value(QStringLiteral("nbre_salle"))).split(QLatin1Char('|'));
    QStringList counts;
    for (int i = 0; i < labels.size(); ++i) {
        const QString piece = i < pieces.size() ? pieces[i].trimmed() : QString();
        counts.append(piece.isEmpty() ? QStringLiteral("0") : piece);
    }
    return counts;
}
