/*
 * Keeps a date-time as one 64-bit count of microseconds plus a UTC flag and leaves the calendar
 * work to QDateTime. Building from fields and reading them back both pass through QDateTime, which
 * holds milliseconds, so the last three digits are carried separately and added again where they
 * matter. Parsing checks the text itself, then takes the local path or, when a zone is given,
 * computes the UTC instant directly.
 */
#include "utils/dates.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <ctime>

namespace {
constexpr qint64 kUsPerMs = 1000;
constexpr qint64 kUsPerSecond = 1000000;

// Rounds down where C++ division rounds toward zero, so instants before 1970 split correctly: for
// -1 µs and 1000 the quotient 0 becomes -1, and microsecond() then gives -1 + 1000 = 999.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString pad(qint64 v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}
} // namespace

// The microseconds are added after the conversion and may exceed 999: parse passes a whole
// fraction of up to 999999 with a time in whole seconds, while local and utc put the milliseconds
// into the QTime.
DateTime DateTime::fromFields(const QDate &d, const QTime &t, int microsecond, bool isUtc)
{
    const QDateTime qdt(d, t, isUtc ? Qt::UTC : Qt::LocalTime);
    return fromMicrosecondsSinceEpoch(qdt.toMSecsSinceEpoch() * kUsPerMs + microsecond, isUtc);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond)
{
    return fromFields(QDate(year, month, day), QTime(hour, minute, second, millisecond), microsecond, false);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond)
{
    return fromFields(QDate(year, month, day), QTime(hour, minute, second, millisecond), microsecond, true);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 us, bool isUtc)
{
    DateTime d;
    d.m_us = us;
    d.m_utc = isUtc;
    return d;
}

DateTime DateTime::fromEpochSeconds(qint64 seconds)
{
    return fromMicrosecondsSinceEpoch(seconds * kUsPerSecond, false);
}

DateTime DateTime::fromQDateTime(const QDateTime &dt)
{
    // A QDateTime with a fixed offset or a named zone becomes a local value; the instant stays the
    // same.
    return fromMicrosecondsSinceEpoch(dt.toMSecsSinceEpoch() * kUsPerMs, dt.timeSpec() == Qt::UTC);
}

DateTime DateTime::now()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

qint64 DateTime::millisecondsSinceEpoch() const
{
    return floorDiv(m_us, kUsPerMs);
}

QDateTime DateTime::toQDateTime() const
{
    // Drops the part below a millisecond, so callers that build a new value from the result must
    // add microsecond() back.
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), m_utc ? Qt::UTC : Qt::LocalTime);
}

QDate DateTime::date() const
{
    return toQDateTime().date();
}

QTime DateTime::time() const
{
    return toQDateTime().time();
}

int DateTime::millisecond() const
{
    // Milliseconds of the instant less those of its whole seconds. Both divisions round down, so
    // the result stays within 0..999 before 1970 too.
    return int(floorDiv(m_us, kUsPerMs) - floorDiv(m_us, kUsPerSecond) * 1000);
}

int DateTime::microsecond() const
{
    return int(m_us - floorDiv(m_us, kUsPerMs) * kUsPerMs);
}

DateTime DateTime::addDays(int days) const
{
    // QDateTime moves the calendar day and keeps the clock time, so a local step over a
    // daylight-saving change may span 23 or 25 hours.
    const QDateTime q = toQDateTime().addDays(days);
    return fromMicrosecondsSinceEpoch(q.toMSecsSinceEpoch() * kUsPerMs + microsecond(), m_utc);
}

QString DateTime::toIso8601() const
{
    const QDateTime q = toQDateTime();
    const QDate d = q.date();
    const QTime t = q.time();
    // Years outside 0..9999 get a sign and six digits, a form parse also reads: 12024 becomes
    // "+012024".
    QString year;
    if (d.year() >= 0 && d.year() <= 9999)
        year = pad(d.year(), 4);
    else
        year = (d.year() < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(qAbs(d.year()), 6);
    QString s = year + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2) +
                QLatin1Char('T') + pad(t.hour(), 2) + QLatin1Char(':') + pad(t.minute(), 2) + QLatin1Char(':') +
                pad(t.second(), 2) + QLatin1Char('.') + pad(t.msec(), 3);
    // These digits directly follow the milliseconds: 250 ms and 7 µs end in ".250007".
    if (microsecond() != 0)
        s += pad(microsecond(), 3);
    if (m_utc)
        s += QLatin1Char('Z');
    return s;
}

std::optional<DateTime> DateTime::parse(const QString &text)
{
    // Separators are optional, and a zone can follow only a time. Groups 1 to 7 are the fields
    // down to the fraction, 8 is the whole zone, 9 to 11 are the offset's sign, hours and minutes.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    int fractionUs = 0;
    const QString fraction = m.captured(7);
    // Reads exactly six digits, filling with zeros and cutting the rest without rounding: "5"
    // gives 500000, "1234567" gives 123456.
    for (int i = 0; i < 6; ++i)
        fractionUs = fractionUs * 10 + (i < fraction.size() ? fraction.at(i).digitValue() : 0);

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Keep the instant's microseconds within 64 bits (about ±275,000 years around 1970).
    if (year < -271820 || year > 275759)
        return std::nullopt;

    const bool hasZone = !m.captured(8).isEmpty();
    if (!hasZone)
        return fromFields(date, QTime(hour, minute, second), fractionUs, false);

    qint64 offsetSeconds = 0;
    if (!m.captured(9).isEmpty()) {
        const int oh = m.captured(10).toInt();
        const int om = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (om > 59)
            return std::nullopt;
        // The offset is subtracted to reach UTC: "+05:30" is 19800 seconds, so 06:42:10 becomes
        // 01:12:10.
        offsetSeconds = (qint64(oh) * 3600 + om * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime asUtc(date, QTime(hour, minute, second), Qt::UTC);
    // The fields carry no milliseconds here, so the division by 1000 is exact for negative values
    // too.
    const qint64 us = (asUtc.toMSecsSinceEpoch() / 1000 - offsetSeconds) * kUsPerSecond + fractionUs;
    return fromMicrosecondsSinceEpoch(us, true);
}

DateTime normalizeDate(const DateTime &dt)
{
    return DateTime::local(dt.year(), dt.month(), dt.day());
}

bool isToday(const DateTime &dt, const DateTime &now)
{
    // Unlike normalizeDate, this moves both values to local time first, so a UTC value is judged
    // by the local day it falls on.
    return dt.toLocal().date() == now.toLocal().date();
}

void pinLocalTimeZone()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    // The leading colon tells glibc that a file name follows; tzset makes it load that zone at
    // once.
    qputenv("TZ", ":/etc/localtime");
    tzset();
#endif
}
