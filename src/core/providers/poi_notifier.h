/*
 * Holds one venue's list and sends `changed()` after a load, an addition or a removal has been
 * applied to it.
 */
#pragma once
// The points of interest of one venue; loads once when made.

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "models/poi.h"

class DatabaseService;

class PoiNotifier : public QObject {
    Q_OBJECT
public:
    PoiNotifier(DatabaseService &db, QString venueName, QObject *parent = nullptr);

    const QString &venueName() const { return m_venueName; }
    const QList<Poi> &pois() const { return m_pois; }

    // Can be called again to read the venue afresh; the result replaces the whole list.
    QCoro::Task<void> loadPois();
    QCoro::Task<void> addPoi(Poi poi);
    QCoro::Task<void> removePoi(QString id);

Q_SIGNALS:
    void changed();

private:
    DatabaseService &m_db;
    QString m_venueName;
    QList<Poi> m_pois;
};
