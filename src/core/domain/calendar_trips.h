#pragma once
// CalendarTrips: the trips a calendar shows, keyed by day (local midnight), as one cheap value.
// The map is shared, never copied when the value is handed on (C++ → QML → C++), so a caller can
// pass a month's trips on every change without cost. Made from the map a calendar-month provider
// gives; an empty value stands for "no trips".

#include <QMetaType>
#include <QObject>

#include <map>
#include <memory>

#include "providers/trip_with_catches.h"
#include "utils/dates.h"

using CalendarTripMap = std::map<DateTime, TripWithCatches>;

class CalendarTrips {
    Q_GADGET
    Q_PROPERTY(int count READ count)
public:
    CalendarTrips() = default;
    explicit CalendarTrips(CalendarTripMap trips)
        : m_trips(std::make_shared<const CalendarTripMap>(std::move(trips)))
    {
    }
    explicit CalendarTrips(std::shared_ptr<const CalendarTripMap> trips) : m_trips(std::move(trips)) {}

    const CalendarTripMap &map() const
    {
        static const CalendarTripMap empty;
        return m_trips ? *m_trips : empty;
    }
    int count() const { return m_trips ? int(m_trips->size()) : 0; }
    // The trip of the day `day` (local midnight), or null.
    const TripWithCatches *find(const DateTime &day) const
    {
        if (!m_trips)
            return nullptr;
        const auto it = m_trips->find(day);
        return it == m_trips->end() ? nullptr : &it->second;
    }

    // The same shared map, or both empty.
    friend bool operator==(const CalendarTrips &a, const CalendarTrips &b)
    {
        return a.m_trips == b.m_trips || (a.count() == 0 && b.count() == 0);
    }

private:
    std::shared_ptr<const CalendarTripMap> m_trips;
};

Q_DECLARE_METATYPE(CalendarTrips)
