/*
 * Lists a course's evaluations, each as a row with a coloured marker, two lines of text and an
 * edit button. A reload takes the course and period from the config, hands a query to the loading
 * section, and turns the rows it gets into evaluation items. The section is also given redraw,
 * which has it build the visible rows from those items. Rows know their evaluation by position in
 * the list, so list and rows must change together. Opening the form is left to the callbacks of
 * the config.
 */
#include "pages/course/tab_evaluations.h"

#include "pages/course/cours_dates.h"
#include "pages/course/course_buttons.h"
#include "pages/course/floating_action_area.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The type's marker: its assignment pictogram on a light disc of the same colour.
class TypeMarker : public QWidget {
public:
    TypeMarker(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setObjectName(QStringLiteral("typeMarker"));
        setFixedSize(40, 40);
    }

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor disc = m_color;
        // 30 out of 255 leaves about 12 % of the colour, so the pictogram, drawn in the full
        // colour, stands out on the disc.
        disc.setAlpha(30);
        painter.setBrush(disc);
        painter.drawEllipse(rect());
        // A 20 px pictogram in the 40 px marker leaves (40 - 20) / 2 = 10 px on each side.
        painter.drawPixmap(10, 10, MaterialIcon::pixmap(MaterialIcon::Kind::assignment, m_color, 20));
    }

private:
    QColor m_color;
};

} // namespace

TabEvaluations::TabEvaluations(Config config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_listArea(new FloatingActionArea(QStringLiteral("Ajouter evaluation"))),
      m_chargementListe(
          {QStringLiteral("Impossible de charger les évaluations."), QStringLiteral("Aucune évaluation trouvée.")},
          [this] { redraw(); })
{
    setObjectName(QStringLiteral("tabEvaluations"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_listArea);
    connect(m_listArea->button(), &QPushButton::clicked, this, &TabEvaluations::_ajouterEvaluation);
    // Gives the area a first state, with the add button set for the period, before the first
    // reload is started.
    redraw();
    UnawaitedTask::start(_rechargerEvaluations());
}

void TabEvaluations::setConfig(Config config)
{
    // Compared before m_config is overwritten, since the old identifiers are gone afterwards.
    const bool changed =
        config.periodeUuid != m_config.periodeUuid || config.cours.coursUuid != m_config.cours.coursUuid;
    m_config = std::move(config);
    // An evaluation can be added only with a period chosen. The button follows at once here,
    // without waiting for a reload to redraw.
    m_listArea->button()->setEnabled(m_config.periodeUuid.has_value());
    // The new config is already in place, so changed callbacks take effect even when the list
    // needs no reload.
    if (!changed)
        return;
    UnawaitedTask::start(_rechargerEvaluations());
}

EvaluationItem TabEvaluations::evaluationFromRow(const SqlRow& row)
{
    EvaluationItem evaluation;
    // Missing columns get usable values: a row without type or maximum reads as an "Interrogation"
    // out of 10.
    evaluation.typeNom = row.text(QStringLiteral("type_nom")).value_or(QStringLiteral("Interrogation"));
    evaluation.date = CoursDates::formatDate(row.text(QStringLiteral("date_evaluation")));
    evaluation.maximum = row.real(QStringLiteral("maximum")).value_or(10);
    evaluation.matiere = row.textOr(QStringLiteral("matiere"));
    evaluation.periodeUuid = row.text(QStringLiteral("periode_uuid"));
    evaluation.uuid = row.text(QStringLiteral("uuid"));
    return evaluation;
}

QString TabEvaluations::titre(const EvaluationItem& evaluation)
{
    return evaluation.typeNom + QStringLiteral(" - ") + evaluation.matiere;
}

QString TabEvaluations::sousTitre(const EvaluationItem& evaluation)
{
    // An evaluation without date and with a maximum of 12.5 gives "--  |  /13".
    const QString date = evaluation.date.isEmpty() ? QStringLiteral("--") : evaluation.date;
    return date + QStringLiteral("  |  /") + QString::number(static_cast<qint64>(std::round(evaluation.maximum)));
}

QColor TabEvaluations::_couleurType(const QString& typeNom, const ColorScheme& colors)
{
    if (typeNom == QLatin1String("Examen"))
        return colors.error;
    // A colour scheme may come without a tertiary colour; the secondary one then marks a "Devoir".
    if (typeNom == QLatin1String("Devoir"))
        return colors.tertiary.isValid() ? colors.tertiary : colors.secondary;
    return colors.primary;
}

// Not a coroutine itself: it reads the config during the call and returns the section's task. A
// setConfig that comes later does not alter a query already prepared.
QCoro::Task<void> TabEvaluations::_rechargerEvaluations()
{
    const CoursItem cours = m_config.cours;
    // Stays empty when the course or its school year has no uuid, so no query is built and neither
    // optional is dereferenced.
    ChargementSection::Lecture lecture;
    // The filter is captured by value, so the query does not depend on m_config when it runs. An
    // absent period is passed on as such.
    if (cours.coursUuid && cours.anneeUuid)
        lecture = [filtres = AppDatabase::EvaluationFiltres{.anneeScolaireUuid = *cours.anneeUuid,
                                                            .coursUuid = *cours.coursUuid,
                                                            .periodeUuid = m_config.periodeUuid}] {
            return AppDatabase::instance().getEvaluationsByCours(filtres);
        };
    return m_chargementListe.charger(this, std::move(lecture), [this](const SqlRows& rows) {
        // The list is replaced as a whole; without clearing, a reload would add the same
        // evaluations again.
        m_evaluations.clear();
        for (const SqlRow& row : rows)
            m_evaluations << evaluationFromRow(row);
    });
}

void TabEvaluations::_ajouterEvaluation()
{
    if (m_config.onAjouter)
        m_config.onAjouter();
}

void TabEvaluations::_modifierEvaluation(int position)
{
    // The position comes from a row built earlier, so it is checked against the list as it is now;
    // one out of range does nothing.
    if (position >= 0 && position < m_evaluations.size() && m_config.onModifier)
        m_config.onModifier(m_evaluations.at(position));
}

QWidget* TabEvaluations::addButton() const
{
    return m_listArea->button();
}

QList<QWidget*> TabEvaluations::rows() const
{
    // Found by object name, so the name given in buildRow must stay the same as this one.
    return m_listArea->findChildren<QWidget*>(QStringLiteral("evaluationRow"));
}

void TabEvaluations::redraw()
{
    m_listArea->button()->setEnabled(m_config.periodeUuid.has_value());
    // The builder reads m_evaluations by position, so the count passed must be that of the same
    // list.
    m_chargementListe.afficher(m_listArea, m_evaluations.size(),
                               [this](int position) { return buildRow(m_evaluations.at(position), position); });
}

QWidget* TabEvaluations::buildRow(const EvaluationItem& evaluation, int position)
{
    const ColorScheme& c = Theme::colors();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("evaluationRow"));
    row->setProperty("position", position);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 8, 10);
    line->setSpacing(14);
    line->addWidget(new TypeMarker(_couleurType(evaluation.typeNom, c), row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(titre(evaluation), row);
    title->setObjectName(QStringLiteral("evaluationTitre"));
    title->setFont(Theme::bodyLarge());
    texts->addWidget(title);
    auto* subtitle = new ElidedLabel(sousTitre(evaluation), row);
    subtitle->setObjectName(QStringLiteral("evaluationSousTitre"));
    subtitle->setFont(Theme::bodyMedium());
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant)));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    QToolButton* edit = CourseButtons::plainIcon(MaterialIcon::icon(MaterialIcon::Kind::edit, c.onSurfaceVariant, 20),
                                                 QStringLiteral("Modifier"), row);
    edit->setObjectName(QStringLiteral("modifierEvaluation"));
    // Captures the position rather than the evaluation: the click reads the item held at that
    // place in the current list.
    connect(edit, &QToolButton::clicked, this, [this, position] { _modifierEvaluation(position); });
    line->addWidget(edit);
    return row;
}
