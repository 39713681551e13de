#pragma once
// The venue picker's catalogue half: while the picker is shown it asks the shared catalogue for
// venues near the trip and offers those the library lacks; tapping one saves it into the library
// and answers its name.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "utils/coro.h"
#include "venues/models/venue.h"

class AppServices;

class VenuePickerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool searched READ searched NOTIFY changed)
    // [{id, name, icon, subtitle}] in found order; subtitle "Lake" or "Lake · Clare".
    Q_PROPERTY(QVariantList downloadable READ downloadable NOTIFY changed)
    Q_PROPERTY(QString savingId READ savingId NOTIFY changed)

public:
    static constexpr double kRadiusKm = 10.0;
    static constexpr int kSize = 10;

    explicit VenuePickerState(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;
    // Tests hand in the graph themselves.
    void attach(AppServices &services);

    bool searching() const { return m_searching; }
    bool searched() const { return m_searched; }
    QVariantList downloadable() const;
    QString savingId() const { return m_savingId; }

    // The picker opened for a trip at this position, with these library names: starts the search.
    Q_INVOKABLE void opened(double latitude, double longitude, const QStringList &libraryNames);
    // The picker closed: answers that arrive later change nothing.
    Q_INVOKABLE void closed();
    // Saves the nearby venue `id` into the library; ignored while another save runs.
    Q_INVOKABLE void save(const QString &id);

    QCoro::Task<void> searchNow(double latitude, double longitude, QStringList libraryNames);
    QCoro::Task<void> saveNow(QString id);

Q_SIGNALS:
    void changed();
    // A nearby venue was saved while the picker was shown: the picker's answer.
    void answered(const QString &name);

private:
    QPointer<AppServices> m_app;
    quint64 m_session = 0; // one per opening
    bool m_shown = false;
    bool m_searching = false;
    bool m_searched = false;
    QList<VenuePackage> m_downloadable;
    QString m_savingId;
};
