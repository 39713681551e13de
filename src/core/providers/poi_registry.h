#pragma once
// The family of PoiNotifiers: the same holder for the same venue name, plus the one tag filter
// of the whole application.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <map>

#include "providers/poi_notifier.h"

class DatabaseService;

class PoiRegistry : public QObject {
    Q_OBJECT
public:
    explicit PoiRegistry(DatabaseService &db, QObject *parent = nullptr);

    PoiNotifier *venuePoiProvider(const QString &venueName);
    // The holder of `venueName` when one was made (and still lives), else null; makes none.
    PoiNotifier *existingProvider(const QString &venueName) const;

    const QSet<QString> &poiTagFilter() const { return m_tagFilter; }
    void setPoiTagFilter(QSet<QString> tags);
    // Another library: every holder made so far reads its venue's pins again.
    void reloadAll();

Q_SIGNALS:
    void poiTagFilterChanged();

private:
    DatabaseService &m_db;
    std::map<QString, QPointer<PoiNotifier>> m_holders;
    QSet<QString> m_tagFilter;
};
