#pragma once
// DateTime: a local or UTC date-time with microsecond resolution, the journal's date type.
// It holds an instant (microseconds since the epoch) and whether it is to be read as UTC or as
// local wall-clock time. Calendar arithmetic goes through QDateTime in local time, so midnight and
// daylight-saving changes are the system's.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <compare>
#include <optional>

class DateTime {
public:
    DateTime() = default; // the epoch, local

    static DateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
    static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool isUtc = false);
    static DateTime fromEpochSeconds(qint64 seconds); // local
    static DateTime fromQDateTime(const QDateTime &dt); // keeps UTC-ness, millisecond precision
    static DateTime now();                              // local

    // ISO 8601 parsing: a date alone, or date and time separated by 'T' or a blank, optional
    // fractions of a second, optional 'Z' or numeric offset (which make the value UTC).
    static std::optional<DateTime> parse(const QString &text);

    // "2024-05-18T06:42:10.000", microseconds appended only when not zero, "Z" for UTC values.
    QString toIso8601() const;

    qint64 microsecondsSinceEpoch() const { return m_us; }
    qint64 millisecondsSinceEpoch() const;
    // Whole seconds of the instant, the fraction dropped (toward zero).
    qint64 toEpochSeconds() const { return m_us / 1000000; }
    bool isUtc() const { return m_utc; }

    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_us, false); }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_us, true); }
    QDateTime toQDateTime() const; // millisecond precision, local or UTC

    // Fields in the value's own zone (local or UTC).
    QDate date() const;
    QTime time() const; // millisecond precision
    int year() const { return date().year(); }
    int month() const { return date().month(); }
    int day() const { return date().day(); }
    int hour() const { return time().hour(); }
    int minute() const { return time().minute(); }
    int second() const { return time().second(); }
    int millisecond() const;
    int microsecond() const;
    int weekday() const { return date().dayOfWeek(); } // 1 = Monday … 7 = Sunday

    DateTime addMicroseconds(qint64 us) const { return fromMicrosecondsSinceEpoch(m_us + us, m_utc); }
    DateTime addSeconds(qint64 s) const { return addMicroseconds(s * 1000000); }
    DateTime addDays(int days) const; // calendar days, same wall-clock time
    qint64 microsecondsTo(const DateTime &other) const { return other.m_us - m_us; }

    // Equal when the same instant and both local or both UTC.
    bool operator==(const DateTime &o) const { return m_us == o.m_us && m_utc == o.m_utc; }
    // Ordered by instant.
    std::strong_ordering operator<=>(const DateTime &o) const { return m_us <=> o.m_us; }
    bool isBefore(const DateTime &o) const { return m_us < o.m_us; }
    bool isAfter(const DateTime &o) const { return m_us > o.m_us; }

private:
    static DateTime fromFields(const QDate &d, const QTime &t, int microsecond, bool isUtc);
    qint64 m_us = 0;
    bool m_utc = false;
};

// Local midnight of the calendar day of `dt` (read in its own zone); the key of a trip's day.
DateTime normalizeDate(const DateTime &dt);
// Whether `dt` falls on the current local calendar day.
bool isToday(const DateTime &dt, const DateTime &now = DateTime::now());

// Makes the C library read the system time zone once. With TZ unset, glibc looks at
// /etc/localtime again (a file-system call) on every local-time conversion, and the journal's
// lists convert thousands of dates per keystroke. Naming the zone file once keeps the same zone
// and conversions without those calls. Does nothing when TZ is set or on other systems. Call it
// at the start of main, before any thread converts dates.
void pinLocalTimeZone();
