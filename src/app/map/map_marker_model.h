#pragma once
// MapMarkerModel: the rows of a marker layer (MapClusterLayer, MapMarkerLayer) as a list model, so
// that thousands of markers reach the layer without a JavaScript copy. Roles: latitude, longitude,
// name, icon, color. A new list resets the model (the clustering layer reclusters anyway).

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct MapMarkerRow {
    double latitude = 0;
    double longitude = 0;
    QString name;
    QString icon;
    QString color;
};
Q_DECLARE_TYPEINFO(MapMarkerRow, Q_RELOCATABLE_TYPE);

class MapMarkerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screens' controllers")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { LatitudeRole = Qt::UserRole + 1, LongitudeRole, NameRole, IconRole, ColorRole };

    explicit MapMarkerModel(QObject *parent = nullptr);

    void setRows(QList<MapMarkerRow> rows);
    const QList<MapMarkerRow> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<MapMarkerRow> m_rows;
};
