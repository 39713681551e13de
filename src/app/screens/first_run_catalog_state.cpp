/*
 * Loads a short venue preview for a country and runs the prompt's two actions in the background.
 * componentComplete() or a direct attach() supplies the services, and the first attach starts the
 * single preview request. skip() and download() hand a closure to run(), which holds m_busy until
 * the action ends and then emits finished(). The coroutines hold QPointers, because the dialog or
 * the services may be destroyed while they wait.
 */
#include "first_run_catalog_state.h"

#include <QQmlEngine>

#include "app/app_services.h"
#include "app/qml_singletons.h"
#include "utils/coro.h"
#include "utils/log.h"

FirstRunCatalogState::FirstRunCatalogState(QObject *parent) : QObject(parent) {}

void FirstRunCatalogState::componentComplete()
{
    // QML has assigned the initial properties by now, so the preview searches with the country
    // that was set. An object created outside QML has no engine here and needs a direct attach().
    if (QQmlEngine *engine = qmlEngine(this))
        attach(servicesOf(engine));
}

void FirstRunCatalogState::attach(AppServices &services)
{
    if (m_app)
        return;
    m_app = &services;
    startPreview();
}

void FirstRunCatalogState::setCountry(const QString &country)
{
    if (country == m_country)
        return;
    m_country = country;
    Q_EMIT countryChanged();
}

void FirstRunCatalogState::startPreview()
{
    if (m_previewStarted || !m_app)
        return;
    m_previewStarted = true;
    auto load = [](QPointer<FirstRunCatalogState> self, QPointer<AppServices> app,
                   QString country) -> QCoro::Task<void> {
        QString preview;
        QList<VenuePackage> venues;
        try {
            QCoro::Task<VenueSearchResult> searching = app->venueApi().searchVenues(
                country.isEmpty() ? std::nullopt : std::optional<QString>(country), std::nullopt, std::nullopt,
                std::nullopt, 0, kPreviewPageSize);
            VenueSearchResult result = co_await searching;
            venues = std::move(result.content);
            preview = venues.isEmpty() ? QStringLiteral("empty") : QStringLiteral("ready");
        } catch (const std::exception &) {
            preview = QStringLiteral("unavailable");
        }
        if (!self)
            co_return;
        self->m_venues = std::move(venues);
        self->m_preview = preview;
        Q_EMIT self->previewChanged();
    };
    // The country is copied at this point: a later setCountry() changes the title but starts no
    // new search.
    QCoro::Task<void> loading = load(QPointer<FirstRunCatalogState>(this), m_app, m_country);
    startDetached(this, std::move(loading));
}

QVariantList FirstRunCatalogState::previewLines() const
{
    QVariantList lines;
    // Both bounds are needed: 3 venues give 3 lines, and a full page of 10 gives 5.
    for (int i = 0; i < m_venues.size() && i < kPreviewLines; ++i) {
        lines.append(QVariantMap{{QStringLiteral("id"), m_venues.at(i).venue.id},
                                 {QStringLiteral("text"), QStringLiteral("• ") + m_venues.at(i).venue.name}});
    }
    return lines;
}

void FirstRunCatalogState::skip()
{
    QPointer<AppServices> app = m_app;
    run([app]() -> QCoro::Task<void> {
        if (app)
            app->firstRunPrompt().markShown();
        co_return;
    });
}

void FirstRunCatalogState::download()
{
    QPointer<AppServices> app = m_app;
    run([app]() -> QCoro::Task<void> {
        if (!app)
            co_return;
        QCoro::Task<void> downloading = app->firstRunPrompt().downloadPopular();
        co_await downloading;
    });
}

void FirstRunCatalogState::run(Action action)
{
    if (m_busy)
        return;
    m_busy = true;
    ++m_actionsStarted;
    Q_EMIT busyChanged();
    // The action is passed as a parameter so that the closure, with the pointer captured in it,
    // lives in this coroutine's frame until the awaited task has ended.
    auto running = [](QPointer<FirstRunCatalogState> self, Action action) -> QCoro::Task<void> {
        // Optional, so that a failure with an empty text still counts as one.
        std::optional<QString> failure;
        try {
            QCoro::Task<void> task = action();
            co_await task;
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
        if (self) {
            self->m_busy = false;
            Q_EMIT self->busyChanged();
            Q_EMIT self->finished();
        }
        // The dialog closes all the same; the failure goes on to the background task's log.
        if (failure)
            throw std::runtime_error(failure->toStdString());
    };
    QCoro::Task<void> task = running(QPointer<FirstRunCatalogState>(this), std::move(action));
    startDetached(this, std::move(task));
}
