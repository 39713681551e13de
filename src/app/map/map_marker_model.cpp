/*
 * Serves a flat list of marker rows by role, and replaces the list as a whole inside a model
 * reset.
 */
#include "map/map_marker_model.h"

MapMarkerModel::MapMarkerModel(QObject *parent) : QAbstractListModel(parent) {}

void MapMarkerModel::setRows(QList<MapMarkerRow> rows)
{
    // Compared before the move, which overwrites the old list.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // Sent after the reset ends, so listeners read the new count from a consistent model.
    if (countChanges)
        emit countChanged();
}

int MapMarkerModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MapMarkerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MapMarkerRow &row = m_rows.at(index.row());
    switch (role) {
    case LatitudeRole:
        return row.latitude;
    case LongitudeRole:
        return row.longitude;
    case NameRole:
        return row.name;
    case IconRole:
        return row.icon;
    case ColorRole:
        return row.color;
    default:
        return {};
    }
}

QHash<int, QByteArray> MapMarkerModel::roleNames() const
{
    return {{LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}, {NameRole, "name"},
            {IconRole, "icon"}, {ColorRole, "color"}};
}
