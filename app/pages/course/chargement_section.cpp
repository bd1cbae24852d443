/*
 * Tracks the state of one list through overlapping asynchronous loads and turns it into what the
 * list area shows.
 */
#include "pages/course/chargement_section.h"

#include "pages/course/floating_action_area.h"
#include "platform/ui/still_shown.h"

#include <QList>

ChargementSection::ChargementSection(Textes textes, std::function<void()> redraw)
    : m_textes(std::move(textes)), m_redraw(std::move(redraw))
{
}

QCoro::Task<void> ChargementSection::charger(QObject* section, Lecture lecture,
                                             std::function<void(const SqlRows&)> appliquer)
{
    const StillShown shown(section);
    m_chargement = true;
    m_echec = false;
    m_redraw();
    // This copy of the shared counter lives in the coroutine, so it outlasts the object during the
    // wait. If load 2 starts while load 1 waits, load 1 finds 1 against 2 and leaves the flags to
    // load 2.
    const std::shared_ptr<quint64> ticket = m_ticket;
    const quint64 mine = ++*ticket;
    SqlRows rows;
    bool echec = false;
    if (lecture) {
        try {
            rows = co_await lecture();
        } catch (...) {
            // The rows stay empty, so a failure also clears the earlier list.
            echec = true;
        }
    }
    // This object goes with its section: nothing of it is touched once the section is gone.
    if (!shown || mine != *ticket)
        co_return;
    // The rows are handed over before the redraw, which may count them.
    appliquer(rows);
    m_echec = echec;
    m_chargement = false;
    m_redraw();
}

void ChargementSection::afficher(FloatingActionArea* area, int nombre, const std::function<QWidget*(int)>& ligne) const
{
    if (m_chargement) {
        area->showLoading();
        return;
    }
    if (nombre == 0) {
        area->showText(m_echec ? m_textes.echec : m_textes.vide, m_echec);
        return;
    }
    QList<QWidget*> rows;
    for (int position = 0; position < nombre; ++position)
        rows << ligne(position);
    area->showRows(rows);
}
