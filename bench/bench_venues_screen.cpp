// The venues screen over a library of 5,000 venues (a quarter with outlines), the whole
// application offscreen at 1280 × 800: the filtered list recomputed per keystroke of a search
// typed one letter at a time (target ≤ 10 ms each), and the time from showing the destination to
// its first frame with the card grid and its small maps, with the tile layer off and on (target
// ≤ 150 ms). The tile layer takes the map configuration as it is (in this fixture no tile server
// answers, so "on" measures the layer's own cost, not downloads).
#include <QtTest>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

#include "app_fixture.h"
#include "frame_waiter.h"
#include "large_library.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testsupport::AppFixture fixture(testsupport::AppFixture::Options{.savedRoot = true, .signedIn = true});
    benchlib::writeVenues(fixture.rootPath(), 5000);
    if (!fixture.start()) {
        std::fprintf(stderr, "bench_venues_screen: the application did not start: %s\n", qPrintable(fixture.errors()));
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    while ((fixture.gatePage() != QLatin1String("shell") || fixture.services().venueList().venues().size() < 5000)
           && wait.elapsed() < 30000)
        QTest::qWait(50);
    fixture.resize(1280, 800);
    AppServices &services = fixture.services();

    // Per keystroke: the derived list recomputes on the filter change.
    const QString typed = QStringLiteral("lough derg 12");
    QList<double> keystrokes;
    for (int round = 0; round < 3; ++round) {
        QString text;
        for (const QChar c : typed) {
            text += c;
            QElapsedTimer t;
            t.start();
            services.venueFilters().setSearchQuery(text);
            const qsizetype n = services.venueDerived().filteredVenues().size();
            Q_UNUSED(n);
            keystrokes.append(t.nsecsElapsed() / 1e6);
        }
        services.venueFilters().setSearchQuery(QString());
    }
    std::printf("bench_venues_screen: filtered list per keystroke over 5000 venues: median %.2f ms, max %.2f ms "
                "(target <= 10 ms)\n",
                median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()));

    // First frame of the grid: a venues screen made afresh (opened as a page over the shell, so
    // nothing of it exists yet), from the request to the first frame drawn with its grid.
    const auto grid = [&fixture]() -> QQuickItem * {
        for (QQuickItem *page = fixture.findItem(QStringLiteral("pageStack")); page;) {
            const QList<QQuickItem *> grids = page->findChildren<QQuickItem *>(QStringLiteral("venues_list"));
            for (QQuickItem *g : grids) {
                if (g->isVisible() && g->property("count").toInt() > 0)
                    return g;
            }
            break;
        }
        return nullptr;
    };
    for (const bool tiles : {false, true}) {
        blockingWait(services.settings().toggleMapTiles(tiles));
        fixture.settle(300);
        bool drawn = false;
        QMetaObject::Connection c =
            QObject::connect(fixture.window(), &QQuickWindow::frameSwapped, [&] { drawn = drawn || grid(); });
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(fixture.findItem(QStringLiteral("pageStack")), "open",
                                  Q_ARG(QVariant, QStringLiteral("screens/VenuesScreen.qml")),
                                  Q_ARG(QVariant, QVariantMap()));
        benchlib::FrameWaiter(fixture.window()).until(t, 10000, [&] { return drawn; });
        const double ms = t.nsecsElapsed() / 1e6;
        QObject::disconnect(c);
        std::printf("bench_venues_screen: first frame of a new grid (5000 venues, small maps), tile layer %s: "
                    "%.1f ms (target <= 150 ms)%s\n",
                    tiles ? "on" : "off", ms, drawn ? "" : " [not drawn]");
        QMetaObject::invokeMethod(fixture.findItem(QStringLiteral("pageStack")), "closeAll", Q_ARG(QVariant, true));
        fixture.settle(500);
    }
    return 0;
}
