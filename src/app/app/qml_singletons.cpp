#include "qml_singletons.h"

#include "map/map_config.h"
#include "photo_image_provider.h"
#include "typography.h"

namespace {
const char *kEngineProperty = "_lunkerlogServices";
} // namespace

AppServices &servicesOf(QQmlEngine *engine)
{
    auto *services = qobject_cast<AppServices *>(engine->property(kEngineProperty).value<QObject *>());
    Q_ASSERT_X(services, "servicesOf", "exposeToQml() was not called for this engine");
    return *services;
}

void exposeToQml(AppServices &services, QQmlEngine &engine)
{
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject *>(&services));
    // The module's QML files live under qrc:/qt/qml, which Qt 6.4 does not search by itself.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    Typography::applyApplicationFont();
    // Map tiles come from the same service as everything else.
    MapConfig::useServiceBaseUrl(engine, services.serviceClient().baseUrl());

    // Library photos resolve against the configured root; the resolver runs on image threads, so it
    // gets its own copy of the photo library's state whenever the root changes. It follows the photo
    // library itself, not the published settings: the journal of a new root is read (and its photos
    // asked for) as soon as the settings publish that root.
    PhotoImageProvider *installed = PhotoImageProvider::install(engine);
    AppServices *graph = &services;
    // Another library than the one shown: until its journal is read, the views of the one before
    // may ask for photos the new resolver cannot find (PhotoImageProvider::setLibraryChanging).
    auto shownRoot = std::make_shared<std::optional<QString>>(services.photoLibrary().root());
    auto libraryRead = [graph, installed] {
        if (graph->catches().isLoaded() && graph->pendingPhotos().isLoaded())
            installed->setLibraryChanging(false);
    };
    auto updateResolver = [graph, installed, shownRoot] {
        const PhotoLibraryService library = graph->photoLibrary();
        if (shownRoot->has_value() && library.root() != *shownRoot)
            installed->setLibraryChanging(true);
        *shownRoot = library.root();
        installed->setResolver([library](const QString &path) {
            if (!library.root())
                return QString();
            try {
                return library.resolvePhoto(path);
            } catch (const std::exception &) {
                return QString(); // a path that leaves the library shows nothing
            }
        });
    };
    updateResolver();
    QObject::connect(&services, &AppServices::photoLibraryConfigured, &engine, updateResolver);
    QObject::connect(&services.catches(), &CatchNotifier::loadedChanged, &engine, libraryRead);
    QObject::connect(&services.pendingPhotos(), &PendingPhotoNotifier::loadedChanged, &engine, libraryRead);
}
