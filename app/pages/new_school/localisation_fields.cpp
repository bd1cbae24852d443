/*
 * Runs three dependent drop-down lists fed from the store: choosing a level forgets the levels
 * below and loads the next one. The handlers change only the held rows and ids and emit changed();
 * the boxes are filled by refresh(), which the owner must call afterwards. _chargerProvinces() has
 * to run first, as nothing else fills the top list. Every query is followed by a test of its
 * StillShown guard before a member is touched again.
 */
#include "pages/new_school/localisation_fields.h"

#include "pages/new_school/liste_deroulante.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"

namespace {

// An index of -1 means no entry and gives no id; otherwise the id is the one fillCombo stored as
// the item's data.
std::optional<qint64> idAt(QComboBox* box, int index)
{
    if (index < 0)
        return std::nullopt;
    return box->itemData(index).toLongLong();
}

} // namespace

NouvelleEcoleLocalisationFields::NouvelleEcoleLocalisationFields(QWidget* parent)
    : QWidget(parent)
{
    using Kind = MaterialIcon::Kind;
    auto* flow = new FlowLayout(this, 14, 14, 680);
    m_provinceBox = new NouvelleEcoleListeDeroulante(QStringLiteral("provinceBox"), QStringLiteral("Province"), Kind::map, this);
    m_territoireBox = new NouvelleEcoleListeDeroulante(QStringLiteral("territoireBox"), QStringLiteral("Territoire / Ville"),
                                                       Kind::locationCity, this);
    m_secteurBox = new NouvelleEcoleListeDeroulante(QStringLiteral("secteurBox"), QStringLiteral("Secteur / Chefferie / Commune"),
                                                    Kind::dashboard, this);
    for (QComboBox* box : {m_provinceBox, m_territoireBox, m_secteurBox})
        flow->addWidget(box);
    // activated fires for the user's picks and not for setCurrentIndex, so filling a box does not
    // start a load. It also fires when the current entry is picked again, which reloads the level
    // below.
    connect(m_provinceBox, &QComboBox::activated, this, [this](int i) {
        UnawaitedTask::start(_onProvinceChanged(idAt(m_provinceBox, i)));
    });
    connect(m_territoireBox, &QComboBox::activated, this, [this](int i) {
        UnawaitedTask::start(_onTerritoireChanged(idAt(m_territoireBox, i)));
    });
    connect(m_secteurBox, &QComboBox::activated, this, [this](int i) { _onSecteurChanged(idAt(m_secteurBox, i)); });
}

QCoro::Task<void> NouvelleEcoleLocalisationFields::_chargerProvinces()
{
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getProvinces();
    if (!shown)
        co_return;
    m_provinces = rows;
    Q_EMIT changed();
}

QCoro::Task<void> NouvelleEcoleLocalisationFields::_onProvinceChanged(std::optional<qint64> provinceId)
{
    m_provinceId = provinceId;
    // Everything under the province goes before the query starts, and the first changed() lets the
    // owner show the emptied lists meanwhile. The second one, after the query, brings the new
    // rows.
    m_territoireId.reset();
    m_secteurId.reset();
    m_territoires.clear();
    m_secteurs.clear();
    Q_EMIT changed();
    if (!provinceId)
        co_return;
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getTerritoiresParProvince(*provinceId);
    if (!shown)
        co_return;
    m_territoires = rows;
    Q_EMIT changed();
}

QCoro::Task<void> NouvelleEcoleLocalisationFields::_onTerritoireChanged(std::optional<qint64> territoireId)
{
    m_territoireId = territoireId;
    // The province and its list of territories stay; only the level below is dropped.
    m_secteurId.reset();
    m_secteurs.clear();
    Q_EMIT changed();
    if (!territoireId)
        co_return;
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getSecteursByTerritoire(*territoireId);
    if (!shown)
        co_return;
    m_secteurs = rows;
    Q_EMIT changed();
}

void NouvelleEcoleLocalisationFields::_onSecteurChanged(std::optional<qint64> secteurId)
{
    m_secteurId = secteurId;
    Q_EMIT changed();
}

void NouvelleEcoleLocalisationFields::refresh()
{
    fillCombo(m_provinceBox, m_provinces, m_provinceId);
    fillCombo(m_territoireBox, m_territoires, m_territoireId);
    fillCombo(m_secteurBox, m_secteurs, m_secteurId);
}

void NouvelleEcoleLocalisationFields::fillCombo(QComboBox* box, const SqlRows& rows, std::optional<qint64> selected)
{
    // Clearing and refilling would otherwise emit index changes for each rebuild.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const SqlRow& row : rows)
        box->addItem(row.textOr(QStringLiteral("nom")), row.integer(QStringLiteral("id")).value_or(0));
    // An id that is absent from the rows makes findData return -1, which shows the placeholder
    // just as having no choice does.
    box->setCurrentIndex(selected ? box->findData(*selected) : -1);
    // A list without rows cannot be opened: the sectors stay disabled until a territory is chosen
    // and its rows have arrived.
    box->setEnabled(!rows.isEmpty());
}
