#pragma once

#include "sqlite/sql_row.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;

// Where the new school stands: the province, then its territories or towns, then their sectors,
// each list loaded from the store once the level above is chosen.
class NouvelleEcoleLocalisationFields : public QWidget {
    Q_OBJECT

public:
    explicit NouvelleEcoleLocalisationFields(QWidget* parent = nullptr);

    QCoro::Task<void> _chargerProvinces();
    QCoro::Task<void> _onProvinceChanged(std::optional<qint64> provinceId);
    QCoro::Task<void> _onTerritoireChanged(std::optional<qint64> territoireId);
    void _onSecteurChanged(std::optional<qint64> secteurId);

    // Puts the loaded lists and the choices into the three boxes.
    void refresh();

    QComboBox* provinceBox() const { return m_provinceBox; }
    QComboBox* territoireBox() const { return m_territoireBox; }
    QComboBox* secteurBox() const { return m_secteurBox; }
    std::optional<qint64> provinceId() const { return m_provinceId; }
    std::optional<qint64> territoireId() const { return m_territoireId; }
    std::optional<qint64> secteurId() const { return m_secteurId; }

Q_SIGNALS:
    void changed();

private:
    static void fillCombo(QComboBox* box, const SqlRows& rows, std::optional<qint64> selected);

    SqlRows m_provinces;
    SqlRows m_territoires;
    SqlRows m_secteurs;
    std::optional<qint64> m_provinceId;
    std::optional<qint64> m_territoireId;
    std::optional<qint64> m_secteurId;
    QComboBox* m_provinceBox;
    QComboBox* m_territoireBox;
    QComboBox* m_secteurBox;
};
