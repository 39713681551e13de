#pragma once
// VenueListModel: a list of venues (or catalogue packages) for QML list and grid views. Rows are
// matched by venue name, as the venue list identifies its venues.

#include "providers/record_list_model.h"
#include "venues/models/venue.h"

#include <QMetaType>

class VenueListModel : public RecordListModelOf<VenuePackage> {
    Q_OBJECT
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

    explicit VenueListModel(QObject *parent = nullptr);

    void setVenues(const QList<Venue> &venues);
    void setPackages(const QList<VenuePackage> &packages) { setRows(packages); }
    const QList<VenuePackage> &packages() const { return rows(); }

protected:
    QString rowKey(const VenuePackage &item) const override { return item.venue.name; }
    QVariant rowValue(const VenuePackage &item, int role) const override;
};

// A package handed through QML from a list to a detail screen, as an opaque value.
Q_DECLARE_METATYPE(VenuePackage)
