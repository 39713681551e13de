#pragma once
// List models that hand the journal's lists to QML views. Each follows its holder (or derived
// value) and resets when a new list is published; rows are read from the holder's current list.

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>

#include <functional>

#include "providers/journal_state.h"

class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }
    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();

protected:
    RecordListModel(QHash<int, QByteArray> roleNames, QObject *parent);
    // Call after the source published a new list.
    void refresh();
    virtual int sourceCount() const = 0;
    virtual QVariant value(int row, int role) const = 0;

private:
    QHash<int, QByteArray> m_roleNames;
    int m_count = 0;
};

class CatchListModel : public RecordListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SpeciesRole, DateRole, ImagePathRole, PhotoCountRole,
                LatitudeRole, LongitudeRole, WeightGramsRole, LengthMmRole };
    explicit CatchListModel(CatchNotifier &catches, QObject *parent = nullptr);

protected:
    int sourceCount() const override;
    QVariant value(int row, int role) const override;

private:
    CatchNotifier &m_catches;
};

class TripListModel : public RecordListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, DateRole, CatchCountRole, ConditionsRole, WeatherCodeRole,
                TemperatureHighRole, VenueNameRole, FirstImagePathRole, IsStoredRole };
    explicit TripListModel(TripList &trips, QObject *parent = nullptr);

protected:
    int sourceCount() const override { return int(m_snapshot.size()); }
    QVariant value(int row, int role) const override;

private:
    void takeSnapshot();
    TripList &m_trips;
    QList<TripWithCatches> m_snapshot; // the rows the views were last told about
};

class PendingPhotoListModel : public RecordListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, ImagePathRole, DateRole };
    explicit PendingPhotoListModel(PendingPhotoNotifier &photos, QObject *parent = nullptr);

protected:
    int sourceCount() const override;
    QVariant value(int row, int role) const override;

private:
    PendingPhotoNotifier &m_photos;
};

// The points of interest of one venue as the shared tag filter lets them through.
class PoiListModel : public RecordListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TypeRole, LabelRole, TagsRole, LatitudeRole, LongitudeRole };
    PoiListModel(PoiRegistry &registry, const QString &venueName, QObject *parent = nullptr);

protected:
    int sourceCount() const override { return int(m_filtered.size()); }
    QVariant value(int row, int role) const override;

private:
    void recompute();
    PoiRegistry &m_registry;
    QPointer<PoiNotifier> m_pois;
    QList<Poi> m_filtered;
};
