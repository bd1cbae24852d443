/*
 * Shows a course's lessons as rows and puts a detail view in their place when one is opened. The
 * constructor and setConfig start _rechargerLecons, which hands the query to m_chargementListe and
 * turns the rows it returns into m_lecons. What is on screen follows from m_leconAffichee alone:
 * redraw builds the detail view when it is set and the list when it is empty, so the open and
 * close methods change that field first and call redraw after. Adding and editing are left to the
 * callbacks of the configuration.
 */
#include "pages/course/tab_lecons.h"

#include "pages/course/circle_badge.h"
#include "pages/course/cours_dates.h"
#include "pages/course/course_buttons.h"
#include "pages/course/floating_action_area.h"
#include "pages/course/lecon_detail_page.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/focus_path.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/openable_card.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A row that answers a double click only (a single click does nothing), or Enter and Space
// while it holds the keyboard.
class LeconRow : public QWidget {
public:
    LeconRow(std::function<void()> onDoubleClick, QWidget* parent) : QWidget(parent), m_onDoubleClick(std::move(onDoubleClick))
    {
        setObjectName(QStringLiteral("leconRow"));
        setCursor(Qt::PointingHandCursor);
        // The member is passed, not the parameter: the parameter was already moved from in the
        // initializer list.
        OpenableCard::enableKeys(this, 8, m_onDoubleClick);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // An accepted event stops here; ignored, it would travel on to the parent widget.
        event->accept();
        if (m_onDoubleClick)
            m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};

// These three are dereferenced unchecked when the filters are built, so each must be present. The
// room and the school may be missing.
bool hasIdentifiers(const CoursItem& cours)
{
    return cours.coursUuid && cours.classeUuid && cours.anneeUuid;
}

} // namespace

TabLecons::TabLecons(Config config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_stack(new QStackedLayout(this)),
      m_listArea(new FloatingActionArea(QStringLiteral("Ajouter lecon"))),
      m_chargementListe({QStringLiteral("Impossible de charger les leçons."), QStringLiteral("Aucune leçon trouvée.")},
                        [this] { redraw(); })
{
    setObjectName(QStringLiteral("tabLecons"));
    // The list area was created without a parent; adding it to the stack gives it this tab as
    // parent, which then deletes it.
    m_stack->addWidget(m_listArea);
    connect(m_listArea->button(), &QPushButton::clicked, this, &TabLecons::_ajouterLecon);
    // Puts the list page and the button's state in place before the first load has delivered
    // anything.
    redraw();
    UnawaitedTask::start(_rechargerLecons());
}

void TabLecons::setConfig(Config config)
{
    // Compared before the move below overwrites the old configuration. The new callbacks and
    // course record are taken over even when nothing here differs.
    const bool changed = config.periodeUuid != m_config.periodeUuid || config.cours.coursUuid != m_config.cours.coursUuid
                         || config.cours.salleUuid != m_config.cours.salleUuid;
    m_config = std::move(config);
    m_listArea->button()->setEnabled(m_config.periodeUuid.has_value());
    if (!changed)
        return;
    // Only the field is cleared here; the detail view itself goes at the next redraw.
    m_leconAffichee.reset();
    UnawaitedTask::start(_rechargerLecons());
}

LeconItem TabLecons::leconFromRow(const SqlRow& row, int numero)
{
    LeconItem lecon;
    lecon.titre = row.textOr(QStringLiteral("titre"));
    lecon.resume = row.textOr(QStringLiteral("resume"));
    lecon.contennu = row.textOr(QStringLiteral("contennu"));
    lecon.date = CoursDates::formatDate(row.text(QStringLiteral("date_lecon")));
    lecon.numero = numero;
    // The five media columns are packed without gaps: with only slots 2 and 4 filled, medias holds
    // two paths, at indexes 0 and 1, so an index does not tell the slot.
    for (int slot = 1; slot <= 5; ++slot) {
        const std::optional<QString> path = row.text(QStringLiteral("path_media_%1").arg(slot));
        if (path && !path->isEmpty())
            lecon.medias << *path;
    }
    lecon.periodeUuid = row.text(QStringLiteral("periode_uuid"));
    lecon.uuid = row.text(QStringLiteral("uuid"));
    return lecon;
}

QCoro::Task<void> TabLecons::_rechargerLecons()
{
    // The course is copied and the filters are captured by value, so a setConfig during the load
    // cannot alter the query already under way.
    const CoursItem cours = m_config.cours;
    ChargementSection::Lecture lecture;
    // With an identifier missing, lecture stays an empty function and is handed to charger that
    // way.
    if (hasIdentifiers(cours))
        lecture = [filtres = AppDatabase::LeconFiltres{.anneeScolaireUuid = *cours.anneeUuid,
                                                       .classeUuid = *cours.classeUuid,
                                                       .coursUuid = *cours.coursUuid,
                                                       .ecoleUuid = cours.ecoleUuid.value_or(QString()),
                                                       .periodeUuid = m_config.periodeUuid,
                                                       .salleUuid = cours.salleUuid}] {
            return AppDatabase::instance().getLeconsByCours(filtres);
        };
    return m_chargementListe.charger(this, std::move(lecture), [this](const SqlRows& rows) {
        // Emptied first, so a reload replaces the list. Numbers come from the size so far: the
        // first row gets 1, the next 2, which keeps numero equal to the list index plus one;
        // _fermerDetailLecon counts on that.
        m_lecons.clear();
        for (const SqlRow& row : rows)
            m_lecons << leconFromRow(row, m_lecons.size() + 1);
    });
}

void TabLecons::_ajouterLecon()
{
    if (m_config.onAjouter)
        m_config.onAjouter();
}

// The position was fixed when the row was built, so it is checked against the list as it is now;
// outside it, nothing happens.
void TabLecons::_modifierLecon(int position)
{
    if (position >= 0 && position < m_lecons.size() && m_config.onModifier)
        m_config.onModifier(m_lecons.at(position));
}

void TabLecons::_ouvrirDetailLecon(const LeconItem& lecon)
{
    // A row that Tab brought the keyboard to hands it to the view's back button, which hands it
    // back to the row: hidden with the keyboard, either would pass it on to whatever comes next.
    const QWidget* focused = QApplication::focusWidget();
    // Must be read before redraw hides the list. The name alone is not enough: the row must also
    // lie inside this tab.
    const bool parLeClavier = focused && focused->objectName() == QLatin1String("leconRow") && isAncestorOf(focused);
    if (parLeClavier)
        setFocus(Qt::OtherFocusReason);
    m_leconAffichee = lecon;
    redraw();
    if (parLeClavier && m_detail)
        FocusPath::restoreWhenShown(m_detail, {m_detail->backButton()->objectName()});
}

void TabLecons::_fermerDetailLecon()
{
    const bool parLeClavier = m_detail && m_detail->isAncestorOf(QApplication::focusWidget());
    if (parLeClavier)
        setFocus(Qt::OtherFocusReason);
    // Read before the reset below loses it. Lesson number 3 gives position 2; -1 matches no row.
    const int position = m_leconAffichee ? m_leconAffichee->numero - 1 : -1;
    m_leconAffichee.reset();
    redraw();
    if (!parLeClavier)
        return;
    // The rows just built are shown on the toolkit's next turn.
    for (QWidget* row : rows())
        if (row->property("position").toInt() == position)
            QTimer::singleShot(0, row, [row] {
                if (row->isVisible())
                    row->setFocus(Qt::OtherFocusReason);
            });
}

// Without a lookup function in the configuration the period simply has no name.
std::optional<QString> TabLecons::_periodeNom(const std::optional<QString>& periodeUuid) const
{
    return m_config.periodeNom ? m_config.periodeNom(periodeUuid) : std::nullopt;
}

QWidget* TabLecons::addButton() const
{
    return m_listArea->button();
}

// Finds the rows by the object name LeconRow gives itself, at any depth under the list area.
QList<QWidget*> TabLecons::rows() const
{
    return m_listArea->findChildren<QWidget*>(QStringLiteral("leconRow"));
}

void TabLecons::redraw()
{
    // m_detail is a QPointer: it turns null when the view is really deleted, so until then
    // detailPage() can still return the hidden one.
    if (m_detail) {
        m_stack->removeWidget(m_detail);
        m_detail->hide();
        // Later: the view's own back button may be the caller.
        m_detail->deleteLater();
    }
    if (m_leconAffichee) {
        m_detail = new LeconDetailPage(*m_leconAffichee, _periodeNom(m_leconAffichee->periodeUuid), true,
                                       [this] { _fermerDetailLecon(); });
        m_stack->addWidget(m_detail);
        m_stack->setCurrentWidget(m_detail);
        // Leaves the list's rows untouched, so the row whose double click led here is still alive
        // when its handler returns.
        return;
    }
    m_stack->setCurrentWidget(m_listArea);
    m_listArea->button()->setEnabled(m_config.periodeUuid.has_value());
    m_chargementListe.afficher(m_listArea, m_lecons.size(),
                               [this](int position) { return buildRow(m_lecons.at(position), position); });
}

QWidget* TabLecons::buildRow(const LeconItem& lecon, int position)
{
    const ColorScheme& c = Theme::colors();
    // The row keeps its own copy of the lesson, so opening it does not depend on m_lecons still
    // holding it; the edit button goes by position instead.
    auto* row = new LeconRow([this, lecon] { _ouvrirDetailLecon(lecon); }, nullptr);
    // Read back by _fermerDetailLecon to return the keyboard to this row.
    row->setProperty("position", position);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 8, 10);
    line->setSpacing(14);
    line->addWidget(new CircleBadge(QString::number(lecon.numero), 20, c.primaryContainer, c.onPrimaryContainer, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(lecon.titre, row);
    title->setObjectName(QStringLiteral("leconTitre"));
    title->setFont(Theme::bodyLarge());
    texts->addWidget(title);
    if (!lecon.resume.isEmpty()) {
        auto* resume = new ElidedLabel(lecon.resume, row);
        resume->setObjectName(QStringLiteral("leconResume"));
        resume->setFont(Theme::bodyMedium());
        resume->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant)));
        texts->addWidget(resume);
    }
    // The stretch gives the texts the width left over, which keeps the date and the edit button at
    // the right edge.
    line->addLayout(texts, 1);
    auto* date = new PlainLabel(lecon.date.isEmpty() ? QStringLiteral("--") : lecon.date, row);
    date->setObjectName(QStringLiteral("leconDate"));
    date->setFont(Theme::bodySmall());
    date->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant)));
    line->addWidget(date);
    QToolButton* edit = CourseButtons::plainIcon(MaterialIcon::icon(MaterialIcon::Kind::edit, c.onSurfaceVariant, 20),
                                                 QStringLiteral("Modifier"), row);
    edit->setObjectName(QStringLiteral("modifierLecon"));
    connect(edit, &QToolButton::clicked, this, [this, position] { _modifierLecon(position); });
    line->addWidget(edit);
    return row;
}
