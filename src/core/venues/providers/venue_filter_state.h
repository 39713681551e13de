/*
 * Holds the venue filters as one value and tells listeners when it changes. Each setter, whether
 * called from C++ or through a QML property, ends in update, which changes a copy and compares it
 * with the current value. All properties share one signal, so a change of one filter makes QML
 * read the others again too.
 */
#pragma once
// The six filters of the venues screen. None of them is stored.

#include "venues/models/venue.h"
#include "venues/providers/venue_values.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class VenueFilterState : public QObject {
    Q_OBJECT
    // QML side: a type filter is a VenueType index or -1; region and species are null for none.
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(int typeFilter READ typeIndex WRITE setTypeIndex NOTIFY changed)
    Q_PROPERTY(QVariant regionFilter READ regionVariant WRITE setRegionVariant NOTIFY changed)
    Q_PROPERTY(QVariant speciesFilter READ speciesVariant WRITE setSpeciesVariant NOTIFY changed)
    Q_PROPERTY(bool withCatches READ withCatches WRITE setWithCatchesFilter NOTIFY changed)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY changed)
public:
    using QObject::QObject;
    QString searchQuery() const { return m_filters.searchQuery; }
    int typeIndex() const { return m_filters.type ? int(*m_filters.type) : -1; }
    // An index outside the range clears the filter, which is how -1 comes to mean no type. The
    // cast needs the enum values to run from 0 without gaps.
    void setTypeIndex(int index)
    {
        setTypeFilter(index >= 0 && index < int(kAllVenueTypes.size()) ? std::optional<VenueType>(VenueType(index))
                                                                       : std::nullopt);
    }
    QVariant regionVariant() const { return m_filters.region ? QVariant(*m_filters.region) : QVariant(); }
    // Only a null value clears the filter; an empty text is kept as a region to filter by.
    void setRegionVariant(const QVariant &v) { setRegionFilter(v.isNull() ? std::nullopt : std::optional(v.toString())); }
    QVariant speciesVariant() const { return m_filters.species ? QVariant(*m_filters.species) : QVariant(); }
    void setSpeciesVariant(const QVariant &v) { setSpeciesFilter(v.isNull() ? std::nullopt : std::optional(v.toString())); }
    bool withCatches() const { return m_filters.withCatches; }
    bool showHidden() const { return m_filters.showHidden; }
    const VenueListFilters &filters() const { return m_filters; }
    void setSearchQuery(const QString &q) { update([&](auto &f) { f.searchQuery = q; }); }
    void setTypeFilter(std::optional<VenueType> t) { update([&](auto &f) { f.type = t; }); }
    void setRegionFilter(std::optional<QString> r) { update([&](auto &f) { f.region = std::move(r); }); }
    void setSpeciesFilter(std::optional<QString> s) { update([&](auto &f) { f.species = std::move(s); }); }
    void setWithCatchesFilter(bool on) { update([&](auto &f) { f.withCatches = on; }); }
    void setShowHidden(bool on) { update([&](auto &f) { f.showHidden = on; }); }
Q_SIGNALS:
    void changed();

private:
    template <typename F>
    void update(F &&change)
    {
        VenueListFilters next = m_filters;
        change(next);
        if (next == m_filters)
            return;
        m_filters = std::move(next);
        Q_EMIT changed();
    }
    VenueListFilters m_filters;
};
