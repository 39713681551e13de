/*
 * Turns the journal's lists into rows and roles for QML. The base class keeps the row count the
 * views were last told and checks each request before passing it to the subclass's value(). A
 * source's change signal leads to refresh(), which resets the model and takes over the new count.
 * The catch and photo models read straight from their notifiers, while the trip and
 * point-of-interest models keep a list of their own and must replace it before they call
 * refresh().
 */
#include "providers/journal_list_model.h"

namespace {
// A missing value becomes an invalid QVariant, which QML sees as undefined, so "not recorded"
// stays distinct from a recorded 0.
template <typename T>
QVariant optionalValue(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}
} // namespace

RecordListModel::RecordListModel(QHash<int, QByteArray> roleNames, QObject *parent)
    : QAbstractListModel(parent), m_roleNames(std::move(roleNames))
{
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    // The source may have shrunk before refresh() has run. With m_count still 5 and 3 records
    // left, row 4 passes checkIndex, and only the sourceCount() test keeps value() from reading
    // past the end.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.row() >= sourceCount())
        return {};
    return value(index.row(), role);
}

void RecordListModel::refresh()
{
    const int before = m_count;
    beginResetModel();
    // The count changes between the begin and end calls, so views never see new rows under the old
    // state. countChanged follows after the reset, when the model is consistent again.
    m_count = sourceCount();
    endResetModel();
    if (before != m_count)
        Q_EMIT countChanged();
}

// ---- catches ----

CatchListModel::CatchListModel(CatchNotifier &catches, QObject *parent)
    : RecordListModel({{IdRole, "catchId"}, {TitleRole, "title"}, {SpeciesRole, "species"}, {DateRole, "date"},
                       {ImagePathRole, "imagePath"}, {PhotoCountRole, "photoCount"}, {LatitudeRole, "latitude"},
                       {LongitudeRole, "longitude"}, {WeightGramsRole, "weightGrams"}, {LengthMmRole, "lengthMm"}},
                      parent),
      m_catches(catches)
{
    connect(&catches, &CatchNotifier::changed, this, &CatchListModel::refresh);
    // Picks up records that were loaded before the model existed. The base constructor could not
    // do this, because sourceCount() is still pure virtual there.
    refresh();
}

int CatchListModel::sourceCount() const
{
    return int(m_catches.catches().size());
}

QVariant CatchListModel::value(int row, int role) const
{
    const Catch &c = m_catches.catches().at(row);
    switch (role) {
    case IdRole: return c.id;
    case Qt::DisplayRole:
    case TitleRole: return c.title;
    case SpeciesRole: return optionalValue(c.species);
    case DateRole: return c.date.toQDateTime();
    case ImagePathRole: return c.imagePath();
    case PhotoCountRole: return c.photoCount();
    case LatitudeRole: return c.latitude;
    case LongitudeRole: return c.longitude;
    case WeightGramsRole: return optionalValue(c.weightGrams);
    case LengthMmRole: return optionalValue(c.lengthMm);
    default: return {};
    }
}

// ---- trips with their catches ----

TripListModel::TripListModel(TripList &trips, QObject *parent)
    : RecordListModel({{IdRole, "tripId"}, {DateRole, "date"}, {CatchCountRole, "catchCount"},
                       {ConditionsRole, "conditions"}, {WeatherCodeRole, "weatherCode"},
                       {TemperatureHighRole, "temperatureHighCelsius"}, {VenueNameRole, "venueName"},
                       {FirstImagePathRole, "firstImagePath"}, {IsStoredRole, "isStored"}},
                      parent),
      m_trips(trips)
{
    connect(&trips, &TripList::changed, this, &TripListModel::takeSnapshot);
    takeSnapshot();
}

// TripList recomputes its value on demand, possibly before it emits changed(). Keeping the list
// here holds the rows steady until the views are told of the reset; the copy is cheap because
// QList shares its data.
void TripListModel::takeSnapshot()
{
    m_snapshot = m_trips.value();
    refresh();
}

QVariant TripListModel::value(int row, int role) const
{
    const TripWithCatches &entry = m_snapshot.at(row);
    const FishingTrip &t = entry.trip;
    switch (role) {
    case IdRole: return t.id;
    case Qt::DisplayRole:
    case DateRole: return t.date.toQDateTime();
    case CatchCountRole: return int(entry.catches.size());
    case ConditionsRole: return optionalValue(t.conditions);
    case WeatherCodeRole: return optionalValue(t.weatherCode);
    case TemperatureHighRole: return optionalValue(t.temperatureHighCelsius);
    case VenueNameRole: return optionalValue(t.venueName);
    case FirstImagePathRole:
        // Catches without photos are passed over: with paths [], [a, b] the row shows a.
        for (const Catch &c : entry.catches) {
            if (!c.imagePaths.isEmpty())
                return c.imagePaths.first();
        }
        return QString();
    case IsStoredRole: return !t.id.isEmpty();
    default: return {};
    }
}

// ---- pending photos ----

PendingPhotoListModel::PendingPhotoListModel(PendingPhotoNotifier &photos, QObject *parent)
    : RecordListModel({{IdRole, "photoId"}, {ImagePathRole, "imagePath"}, {DateRole, "date"}}, parent), m_photos(photos)
{
    connect(&photos, &PendingPhotoNotifier::changed, this, &PendingPhotoListModel::refresh);
    refresh();
}

int PendingPhotoListModel::sourceCount() const
{
    return int(m_photos.photos().size());
}

QVariant PendingPhotoListModel::value(int row, int role) const
{
    const PendingPhoto &p = m_photos.photos().at(row);
    switch (role) {
    case IdRole: return p.id;
    case Qt::DisplayRole:
    case ImagePathRole: return p.imagePath;
    // The date needs its own conversion to QDateTime, so optionalValue does not fit here.
    case DateRole: return p.date ? QVariant(p.date->toQDateTime()) : QVariant();
    default: return {};
    }
}

// ---- points of interest ----

PoiListModel::PoiListModel(PoiRegistry &registry, const QString &venueName, QObject *parent)
    : RecordListModel({{IdRole, "poiId"}, {TypeRole, "type"}, {LabelRole, "label"}, {TagsRole, "tags"},
                       {LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}},
                      parent),
      m_registry(registry), m_pois(registry.venuePoiProvider(venueName))
{
    connect(m_pois, &PoiNotifier::changed, this, &PoiListModel::recompute);
    connect(&registry, &PoiRegistry::poiTagFilterChanged, this, &PoiListModel::recompute);
    recompute();
}

// Runs for a new list of the venue and for a change of the shared tag filter. If the notifier has
// been destroyed, m_pois is null and the model becomes empty.
void PoiListModel::recompute()
{
    m_filtered = m_pois ? filteredVenuePoiProvider(m_pois->pois(), m_registry.poiTagFilter()) : QList<Poi>();
    refresh();
}

QVariant PoiListModel::value(int row, int role) const
{
    const Poi &p = m_filtered.at(row);
    switch (role) {
    case IdRole: return p.id;
    case TypeRole: return p.type;
    case Qt::DisplayRole:
    case LabelRole: return optionalValue(p.label);
    case TagsRole: return p.tags;
    case LatitudeRole: return p.latitude;
    case LongitudeRole: return p.longitude;
    default: return {};
    }
}
