#pragma once
// VenueListModel: a list of venues (or catalogue packages) for QML list and grid views.

#include "venues/models/venue.h"

#include <QAbstractListModel>

class VenueListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        TypeRole,      // value name, "lake"
        TypeLabelRole, // "Lake"
        TypeIconRole,
        TypeColorRole, // "#RRGGBB"
        IsAreaTypeRole,
        RegionRole,
        CountryRole,
        LatitudeRole,
        LongitudeRole,
        DescriptionRole,
        FishSpeciesRole,
        BoundaryPointsRole, // list of [lat, lng] lists, or null
        HiddenRole,
        VisibilityRole,
        PublishedByRole,
        PublishedVersionRole,
        IsDownloadedRole,
        ImagePathsRole,
        RankingRole,
        PoiCountRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setVenues(const QList<Venue> &venues);
    void setPackages(const QList<VenuePackage> &packages);
    const QList<VenuePackage> &packages() const { return m_items; }
    int count() const { return int(m_items.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<VenuePackage> m_items;
};
