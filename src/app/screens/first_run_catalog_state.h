#pragma once
// FirstRunCatalogState: the first-run catalogue prompt's preview (a page of 10 catalogue venues of
// the country, the first 5 listed), its busy state, and its two actions, each run once: "Skip"
// marks the prompt shown; "Download" runs the shell's download action (FirstRunCatalogPrompt).

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <QCoro/QCoroTask>

#include "venues/models/venue.h"

class AppServices;

class FirstRunCatalogState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(QString title READ title NOTIFY countryChanged)
    // "loading", "unavailable", "empty" or "ready"
    Q_PROPERTY(QString preview READ preview NOTIFY previewChanged)
    // [{ id, text }] for the first 5 venues of the preview: "• Lough Derg"
    Q_PROPERTY(QVariantList previewLines READ previewLines NOTIFY previewChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int kPreviewPageSize = 10;
    static constexpr int kPreviewLines = 5;
    using Action = std::function<QCoro::Task<void>()>;

    explicit FirstRunCatalogState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    // Attaches the graph and starts the preview (once).
    void attach(AppServices &services);

    QString country() const { return m_country; }
    void setCountry(const QString &country);
    QString title() const { return QStringLiteral("Download venues for ") + m_country + QStringLiteral("?"); }
    QString preview() const { return m_preview; }
    QVariantList previewLines() const;
    bool busy() const { return m_busy; }

    // Ignored while busy; otherwise busy, run the action to its end, then finished().
    Q_INVOKABLE void skip();
    Q_INVOKABLE void download();
    // How many actions were started (a second tap while busy starts none).
    int actionsStarted() const { return m_actionsStarted; }

Q_SIGNALS:
    void countryChanged();
    void previewChanged();
    void busyChanged();
    // The action ended (with or without success): the dialog closes.
    void finished();

private:
    void run(Action action);
    void startPreview();
    QPointer<AppServices> m_app;
    QString m_country;
    QString m_preview = QStringLiteral("loading");
    QList<VenuePackage> m_venues;
    bool m_previewStarted = false;
    bool m_busy = false;
    int m_actionsStarted = 0;
};
