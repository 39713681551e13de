/*
 * Turns a date, a position and a list of catches into the texts and row lists that a QML card
 * binds to. A new date or position runs recompute(), which replaces m_day and m_solunar together
 * and then emits valuesChanged(); the getters format their results from those two at each read.
 * Catches take no part in the astronomy and are matched against the periods when read. An empty
 * m_day means there is no valid date.
 */
#include "sun_moon_card_state.h"

#include "astro/astro_texts.h"
#include "utils/units.h"

#include <QVariantMap>

namespace {
constexpr auto kStyle = astro::ClockStyle::usEnglish;

QString periodText(const astro::SolunarPeriod &p)
{
    return astro::solunarKindName(p.kind) + QStringLiteral(" · ") + astro::solunarEventName(p.event);
}
} // namespace

SunMoonCardState::SunMoonCardState(QObject *parent) : QObject(parent) {}

void SunMoonCardState::setDate(const QDateTime &date)
{
    if (m_date == date)
        return;
    m_date = date;
    Q_EMIT inputsChanged();
    recompute();
}

void SunMoonCardState::setLatitude(double latitude)
{
    if (m_latitude == latitude)
        return;
    m_latitude = latitude;
    Q_EMIT inputsChanged();
    recompute();
}

void SunMoonCardState::setLongitude(double longitude)
{
    if (m_longitude == longitude)
        return;
    m_longitude = longitude;
    Q_EMIT inputsChanged();
    recompute();
}

void SunMoonCardState::setCatches(const QVariantList &catches)
{
    if (m_catches == catches)
        return;
    m_catches = catches;
    Q_EMIT inputsChanged();
    // The stored day does not depend on the catches, so the signal alone makes readers match them
    // again.
    Q_EMIT valuesChanged();
}

void SunMoonCardState::recompute()
{
    if (m_date.isValid()) {
        // Converting to local time first decides which day is meant: 23:30 UTC in a UTC+2 zone is
        // 01:30 on the next day.
        m_day = astro::sunMoonDay(m_date.toLocalTime().date(), {m_latitude, m_longitude});
        m_solunar = astro::solunarDay(*m_day);
    } else {
        // Both are cleared together, so the old day's periods cannot outlive its moon times.
        m_day.reset();
        m_solunar = {};
    }
    Q_EMIT valuesChanged();
}

QString SunMoonCardState::illuminationText() const
{
    return m_day ? astro::illuminationText(m_day->illumination) : QString();
}

QVariantList SunMoonCardState::times() const
{
    if (!m_day)
        return {};
    // The pointers lead into m_day, which the check above has shown to be filled. Table order is
    // the order of the rows.
    const std::pair<const char *, const astro::DayEvent *> rows[] = {
        {"Sunrise", &m_day->sunrise},       {"Sunset", &m_day->sunset},
        {"Moonrise", &m_day->moonrise},     {"Moonset", &m_day->moonset},
        {"Moon overhead", &m_day->moonOverhead}, {"Moon underfoot", &m_day->moonUnderfoot},
    };
    QVariantList list;
    for (const auto &[label, event] : rows) {
        // "Moon overhead" becomes the key "moon_overhead".
        QString key = QString::fromLatin1(label).toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
        list.append(QVariantMap{{"key", key}, {"label", QString::fromLatin1(label)},
                                {"value", astro::eventText(*event, kStyle)}, {"happens", event->happens()}});
    }
    return list;
}

QVariantList SunMoonCardState::periods() const
{
    QVariantList list;
    for (const astro::SolunarPeriod &p : m_solunar.periods) {
        list.append(QVariantMap{{"kind", astro::solunarKindName(p.kind)},
                                {"event", astro::solunarEventName(p.event)},
                                {"range", astro::periodRangeText(p, kStyle)},
                                {"major", p.kind == astro::SolunarKind::major}});
    }
    return list;
}

QString SunMoonCardState::ratingReason() const
{
    if (!m_day)
        return {};
    QString reason;
    if (m_day->phase == astro::MoonPhase::newMoon || m_day->phase == astro::MoonPhase::fullMoon)
        reason = astro::moonPhaseName(m_day->phase) + QStringLiteral(" day");
    else if (m_solunar.rating - (m_solunar.minorNearSunEvent ? 1 : 0) >= 2)
        reason = QStringLiteral("Near ") + (m_day->illumination > 0.5 ? QStringLiteral("Full Moon") : QStringLiteral("New Moon"));
    if (m_solunar.minorNearSunEvent)
        reason += (reason.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("minor period at sunrise or sunset");
    return reason;
}

QVariantList SunMoonCardState::catchPeriods() const
{
    QVariantList list;
    for (const QVariant &v : m_catches) {
        const QVariantMap c = v.toMap();
        const QDateTime when = c.value(QStringLiteral("date")).toDateTime();
        // A catch without a usable date gets no row, so catchSummary() leaves it out of both its
        // numbers.
        if (!when.isValid())
            continue;
        const DateTime at = DateTime::fromQDateTime(when);
        const std::optional<astro::SolunarPeriod> period = astro::periodAt(m_solunar, at);
        list.append(QVariantMap{{"title", c.value(QStringLiteral("title")).toString()},
                                {"time", astro::clockText(at, kStyle)},
                                {"inside", period.has_value()},
                                {"period", period ? periodText(*period) : QString()}});
    }
    return list;
}

QString SunMoonCardState::catchSummary() const
{
    const QVariantList list = catchPeriods();
    if (list.isEmpty())
        return {};
    // Counted from the finished rows: three catches, one undated and one inside, count as 1 of 2.
    int inside = 0;
    for (const QVariant &v : list)
        inside += v.toMap().value(QStringLiteral("inside")).toBool() ? 1 : 0;
    return QStringLiteral("%1 of %2 inside a period").arg(inside).arg(catchCountLabel(int(list.size())));
}
