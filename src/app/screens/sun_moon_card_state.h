#pragma once
// SunMoonCardState: the C++ side of the "Sun & Moon" card. Given a local day, a position and the
// day's catches, it gives the card the phase, illumination, sun and moon times, the solunar
// periods with the day's rating, and which catches fell inside a period. All of it is computed
// (core astro/), nothing is stored.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "astro/solunar.h"
#include "astro/sun_moon.h"

class SunMoonCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The day (its local date counts; the time is ignored) and the place.
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY inputsChanged)
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY inputsChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY inputsChanged)
    // The day's catches: [{title, date}] with date a QDateTime.
    Q_PROPERTY(QVariantList catches READ catches WRITE setCatches NOTIFY inputsChanged)

    Q_PROPERTY(bool valid READ valid NOTIFY valuesChanged)
    Q_PROPERTY(int phase READ phase NOTIFY valuesChanged) // astro::MoonPhase index
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY valuesChanged)
    Q_PROPERTY(double illumination READ illumination NOTIFY valuesChanged)
    Q_PROPERTY(QString illuminationText READ illuminationText NOTIFY valuesChanged)
    // [{key, label, value}]: sunrise, sunset, moonrise, moonset, overhead, underfoot.
    Q_PROPERTY(QVariantList times READ times NOTIFY valuesChanged)
    // [{kind: "Major"|"Minor", event, range, major}] by start time.
    Q_PROPERTY(QVariantList periods READ periods NOTIFY valuesChanged)
    Q_PROPERTY(int rating READ rating NOTIFY valuesChanged) // 1 … 4
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY valuesChanged)
    Q_PROPERTY(QString ratingReason READ ratingReason NOTIFY valuesChanged)
    // [{title, time, inside, period}] in the order given; period "Major · Moon overhead" or "".
    Q_PROPERTY(QVariantList catchPeriods READ catchPeriods NOTIFY valuesChanged)
    // "2 of 3 catches inside a period"; "" without catches.
    Q_PROPERTY(QString catchSummary READ catchSummary NOTIFY valuesChanged)

public:
    explicit SunMoonCardState(QObject *parent = nullptr);

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    double latitude() const { return m_latitude; }
    void setLatitude(double latitude);
    double longitude() const { return m_longitude; }
    void setLongitude(double longitude);
    QVariantList catches() const { return m_catches; }
    void setCatches(const QVariantList &catches);

    bool valid() const { return m_day.has_value(); }
    int phase() const { return m_day ? int(m_day->phase) : 0; }
    QString phaseName() const { return m_day ? astro::moonPhaseName(m_day->phase) : QString(); }
    double illumination() const { return m_day ? m_day->illumination : 0; }
    QString illuminationText() const;
    QVariantList times() const;
    QVariantList periods() const;
    int rating() const { return m_solunar.rating; }
    QString ratingText() const { return m_day ? astro::dayRatingName(m_solunar.rating) : QString(); }
    QString ratingReason() const;
    QVariantList catchPeriods() const;
    QString catchSummary() const;

Q_SIGNALS:
    void inputsChanged();
    void valuesChanged();

private:
    void recompute();

    QDateTime m_date;
    double m_latitude = 0;
    double m_longitude = 0;
    QVariantList m_catches;
    std::optional<astro::SunMoonDay> m_day;
    astro::SolunarDay m_solunar;
};
