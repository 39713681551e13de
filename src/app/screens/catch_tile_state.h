#pragma once
// CatchTileState: what one catch list tile (CatchListTile.qml) shows of a catch, looked up by id
// in the catch holder and kept current as the holder changes (an edited catch shows its new
// values; a removed one leaves the tile empty with `found` false). Measurements are formatted in
// the settings' unit system.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "models/catch.h"
#include "providers/catch_notifier.h"
#include "providers/settings_notifier.h"
#include "providers/statistics_values.h"

// The tile's tags: method, bait and rig, those that are set, in that order.
QStringList catchTileTags(const Catch &c);
// The tile's measurements, each {icon, text}: weight, then length, those that are set.
QVariantList catchTileMeasurements(const Catch &c, UnitSystem unitSystem);

class CatchTileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)
    // Personal bests (optional: without it no catch is marked).
    Q_PROPERTY(StatisticsValues *statistics READ statistics WRITE setStatistics NOTIFY inputsChanged)
    Q_PROPERTY(QString catchId READ catchId WRITE setCatchId NOTIFY inputsChanged REQUIRED)

    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString species READ species NOTIFY changed)
    Q_PROPERTY(QVariantList measurements READ measurements NOTIFY changed)
    Q_PROPERTY(QStringList tags READ tags NOTIFY changed)
    Q_PROPERTY(QString photoPath READ photoPath NOTIFY changed)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY changed)
    Q_PROPERTY(bool personalBest READ personalBest NOTIFY changed)

public:
    explicit CatchTileState(QObject *parent = nullptr);

    CatchNotifier *catches() const { return m_catches; }
    void setCatches(CatchNotifier *catches);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *settings);
    StatisticsValues *statistics() const { return m_statistics; }
    void setStatistics(StatisticsValues *statistics);
    QString catchId() const { return m_id; }
    void setCatchId(const QString &id);

    bool found() const { return m_catch.has_value(); }
    QString title() const { return m_catch ? m_catch->title : QString(); }
    QString species() const { return m_catch && m_catch->species ? *m_catch->species : QString(); }
    QVariantList measurements() const;
    QStringList tags() const { return m_catch ? catchTileTags(*m_catch) : QStringList(); }
    QString photoPath() const { return m_catch ? m_catch->imagePath() : QString(); }
    int photoCount() const { return m_catch ? m_catch->photoCount() : 0; }
    bool personalBest() const;

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void lookUp();

    QPointer<CatchNotifier> m_catches;
    QPointer<SettingsNotifier> m_settings;
    QMetaObject::Connection m_catchesConnection;
    QMetaObject::Connection m_settingsConnection;
    QPointer<StatisticsValues> m_statistics;
    QMetaObject::Connection m_statisticsConnection;
    QString m_id;
    std::optional<Catch> m_catch;
};
