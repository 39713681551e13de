#pragma once
// SpeciesStatsState: the C++ side of the species statistics screen. It follows the statistics
// and the unit system and gives the screen the summary, the species cards, the "Patterns" charts
// and what opening a species card shows in the gallery.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "domain/catch_charts.h"
#include "providers/settings_notifier.h"
#include "providers/statistics_values.h"
#include "screens/species_card_model.h"

// A chart as the screen draws it: {key, title, subtitle, horizontal, bars: [{label, axisLabel,
// axisNote, count, valueText, detail, fraction}], total, maxCount, note, summary, emptyText}.
QVariantMap chartToVariant(const CatchChart &chart, const QString &key, const QString &title,
                           const QString &subtitle, bool horizontal);

class SpeciesStatsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StatisticsValues *statistics READ statistics WRITE setStatistics NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)
    // No species in the journal: the screen shows its empty text instead of the species.
    Q_PROPERTY(bool empty READ empty NOTIFY statsChanged)
    // Some catch in the journal, with a species or not: the "Patterns" show.
    Q_PROPERTY(bool hasCatches READ hasCatches NOTIFY statsChanged)
    // The month chart's year choices (newest first; none while the journal fits in one chart) and
    // the year shown (0: the months up to the newest catch).
    // Told only when the years change: a new list would make the chips be made again, and a click
    // on one while it is remade is lost.
    Q_PROPERTY(QVariantList monthYears READ monthYears NOTIFY monthYearsChanged)
    Q_PROPERTY(int monthYear READ monthYear NOTIFY statsChanged)
    Q_PROPERTY(int speciesCount READ speciesCount NOTIFY statsChanged)
    Q_PROPERTY(int catchCount READ catchCount NOTIFY statsChanged)
    Q_PROPERTY(QString topSpecies READ topSpecies NOTIFY statsChanged)
    Q_PROPERTY(SpeciesCardModel *species READ species CONSTANT)
    // The "Patterns" charts, in screen order (see chartToVariant).
    Q_PROPERTY(QVariantList charts READ charts NOTIFY statsChanged)
    // What the last opened card asked the gallery to show: {catchIds, initialIndex}.
    Q_PROPERTY(QVariantMap lastGalleryStart READ lastGalleryStart NOTIFY galleryRequested)

public:
    explicit SpeciesStatsState(QObject *parent = nullptr);

    StatisticsValues *statistics() const { return m_statistics; }
    void setStatistics(StatisticsValues *statistics);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *settings);

    bool empty() const { return m_speciesCount == 0; }
    bool hasCatches() const { return m_hasCatches; }
    QVariantList monthYears() const { return m_monthYears; }
    int monthYear() const { return m_monthYear; }
    int speciesCount() const { return m_speciesCount; }
    int catchCount() const { return m_catchCount; }
    QString topSpecies() const { return m_topSpecies; }
    SpeciesCardModel *species() { return &m_cards; }
    QVariantList charts() const { return m_charts; }
    QVariantMap lastGalleryStart() const { return m_lastGalleryStart; }

    // {catchIds, initialIndex} of the gallery for the card of `species`; an empty map when the card
    // does not react (no heaviest and no longest, or no such species).
    Q_INVOKABLE QVariantMap galleryStart(const QString &species) const;
    // Shows the month chart's 24 months up to December of `year` (0: up to the newest catch).
    Q_INVOKABLE void selectMonthYear(int year);
    // The card of `species` was tapped: when it reacts, sends galleryRequested and gives true.
    Q_INVOKABLE bool openSpecies(const QString &species);

Q_SIGNALS:
    void inputsChanged();
    void statsChanged();
    void monthYearsChanged();
    void galleryRequested(QVariantMap start);

private:
    void refresh();

    QPointer<StatisticsValues> m_statistics;
    QPointer<SettingsNotifier> m_settings;
    QMetaObject::Connection m_statisticsConnection;
    QMetaObject::Connection m_settingsConnection;
    SpeciesCardModel m_cards;
    int m_speciesCount = 0;
    bool m_hasCatches = false;
    QVariantList m_monthYears;
    int m_monthYear = 0;
    int m_catchCount = 0;
    QString m_topSpecies;
    QVariantList m_charts;
    QVariantMap m_lastGalleryStart;
};
