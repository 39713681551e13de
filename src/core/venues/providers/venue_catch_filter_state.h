/*
 * Holds one set of sort and filter values and offers it twice: as typed setters for C++ and as
 * plain int and QVariant properties for QML. The property setters convert their input and call the
 * typed ones, which all go through update, so a single changed signal covers every property and is
 * sent only when a value really differs.
 */
#pragma once
// Sort and the three filters of a venue's catches: one set for the whole application.

#include "venues/providers/venue_values.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class VenueCatchFilterState : public QObject {
    Q_OBJECT
    // QML side: sort 0 = mostRecent, 1 = heaviest; species, method and month (1..12) are null for none.
    Q_PROPERTY(int sort READ sortIndex WRITE setSortIndex NOTIFY changed)
    Q_PROPERTY(QVariant speciesFilter READ speciesVariant WRITE setSpeciesVariant NOTIFY changed)
    Q_PROPERTY(QVariant methodFilter READ methodVariant WRITE setMethodVariant NOTIFY changed)
    Q_PROPERTY(QVariant monthFilter READ monthVariant WRITE setMonthVariant NOTIFY changed)
public:
    using QObject::QObject;
    int sortIndex() const { return int(m_filters.sort); }
    // Any index other than 1 selects mostRecent.
    void setSortIndex(int i) { setSort(i == 1 ? VenueCatchSort::heaviest : VenueCatchSort::mostRecent); }
    QVariant speciesVariant() const { return m_filters.species ? QVariant(*m_filters.species) : QVariant(); }
    void setSpeciesVariant(const QVariant &v) { setSpeciesFilter(v.isNull() ? std::nullopt : std::optional(v.toString())); }
    QVariant methodVariant() const { return m_filters.method ? QVariant(*m_filters.method) : QVariant(); }
    void setMethodVariant(const QVariant &v) { setMethodFilter(v.isNull() ? std::nullopt : std::optional(v.toString())); }
    QVariant monthVariant() const { return m_filters.month ? QVariant(*m_filters.month) : QVariant(); }
    void setMonthVariant(const QVariant &v)
    {
        // Null becomes 0, as does text that is no number, and 0 lies outside 1 to 12, so these
        // clear the filter just as 13 does.
        const int m = v.isNull() ? 0 : v.toInt();
        setMonthFilter(m >= 1 && m <= 12 ? std::optional<int>(m) : std::nullopt);
    }
    const VenueCatchFilters &filters() const { return m_filters; }
    void setSort(VenueCatchSort s) { update([&](auto &f) { f.sort = s; }); }
    void setSpeciesFilter(std::optional<QString> s) { update([&](auto &f) { f.species = std::move(s); }); }
    void setMethodFilter(std::optional<QString> m) { update([&](auto &f) { f.method = std::move(m); }); }
    void setMonthFilter(std::optional<int> m) { update([&](auto &f) { f.month = m; }); }
Q_SIGNALS:
    void changed();

private:
    template <typename F>
    void update(F &&change)
    {
        // The change is made on a copy so it can be compared with the current values. The copy is
        // stored before the signal, so slots already read the new filters.
        VenueCatchFilters next = m_filters;
        change(next);
        if (next == m_filters)
            return;
        m_filters = std::move(next);
        Q_EMIT changed();
    }
    VenueCatchFilters m_filters;
};
