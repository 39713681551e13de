#pragma once
// The application's object graph over in-memory stores, for integration tests: the library at
// `root` saved as the user's choice, the settings read. `Platform` answers the choosers.

#include <QtTest>

#include <functional>
#include <memory>

#include "app/app_services.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"

namespace testsupport {

// Choosers that are always cancelled, no browser, no documents folder.
class NoPlatform : public PlatformServices {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return std::nullopt; }
    QCoro::Task<QStringList> pickFiles(QString, QStringList) override { co_return QStringList(); }
    bool openUrl(const QUrl &) override { return false; }
    QCoro::Task<std::optional<QString>> documentsFolder() override { co_return std::nullopt; }
    QString appVersion() const override { return QStringLiteral("test"); }
};

template <class Platform = NoPlatform>
struct ServicesGraph {
    // `prepare` may set further preferences before the graph is made.
    explicit ServicesGraph(const QString &root, const std::function<void(InMemoryPreferenceStore &)> &prepare = {})
    {
        preferences.setString(QStringLiteral("library_root_path"), root);
        if (prepare)
            prepare(preferences);
        AppServicesOptions options;
        options.serviceBaseUrl = QStringLiteral("http://127.0.0.1:9");
        options.preferences = &preferences;
        options.secureStore = &secure;
        options.platform = &platform;
        options.googleFactory = [] { return std::unique_ptr<GoogleSignInComponent>(); };
        services = std::make_unique<AppServices>(options);
        blockingWait(services->settings().loaded());
    }
    InMemoryPreferenceStore preferences;
    InMemorySecureStore secure;
    Platform platform;
    std::unique_ptr<AppServices> services;
};

} // namespace testsupport
