#include "pages/student/import_apercu_model.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

ImportApercuModel::ImportApercuModel(QObject* parent)
    : QAbstractTableModel(parent), m_cross(MaterialIcon::icon(MaterialIcon::Kind::clear, Theme::colors().error, 14))
{
    setHeaderFont(QFont());
}

void ImportApercuModel::reset(QStringList names, QList<bool> ignored, QList<QStringList> cells)
{
    beginResetModel();
    m_names = std::move(names);
    m_ignored = std::move(ignored);
    m_cells = std::move(cells);
    endResetModel();
}

void ImportApercuModel::setHeaderFont(const QFont& font)
{
    m_crossedFont = font;
    m_crossedFont.setItalic(true);
    m_crossedFont.setStrikeOut(true);
}

int ImportApercuModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

int ImportApercuModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant ImportApercuModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_cells.at(index.row()).value(index.column());
    case Qt::ForegroundRole:
        if (isIgnored(index.column()))
            return Theme::colors().onSurfaceVariant;
        break;
    default:
        break;
    }
    return {};
}

QVariant ImportApercuModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_names.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_names.at(section);
    if (!isIgnored(section))
        return {};
    // The header's style sheet sets its font: the cross is what shows the column is left out.
    switch (role) {
    case Qt::FontRole:
        return m_crossedFont;
    case Qt::DecorationRole:
        return m_cross;
    case Qt::ForegroundRole:
        return Theme::colors().onSurfaceVariant;
    case Qt::ToolTipRole:
        return QStringLiteral("Colonne inconnue du format : elle ne sera pas importée.");
    default:
        return {};
    }
}

Qt::ItemFlags ImportApercuModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
