// Bringing catalogue packages into the library: the published pins are added once (a repeated
// download or update adds none of those already stored, and leaves the user's own pins alone),
// the saved venue is downloaded and shared, and the update summary's wording.
#include <QtTest>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "services/database_service.h"
#include "services/service_client.h"
#include "utils/coro.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/services/venue_download.h"
#include "venues/services/venue_storage_service.h"

namespace {
PoiData pin(QString type, std::optional<QString> label, double lat, double lng)
{
    PoiData p;
    p.type = std::move(type);
    p.label = std::move(label);
    p.latitude = lat;
    p.longitude = lng;
    return p;
}

// Turns a published pin into a stored one with the same type, label and position, the values the
// data rows vary one at a time. The id plays no part in the match: the row with the same pin
// stored expects nothing to add.
Poi stored(const PoiData &p)
{
    Poi s;
    s.id = QStringLiteral("x");
    s.venueName = QStringLiteral("Lough Derg");
    s.type = p.type;
    s.label = p.label;
    s.latitude = p.latitude;
    s.longitude = p.longitude;
    return s;
}
} // namespace

class TestVenueDownload : public QObject {
    Q_OBJECT
private slots:
    void pinsToAdd_data();
    void pinsToAdd();
    void downloadingTwiceKeepsOnePinEachAndTheUsersOwn();
    void updateMessage_data();
    void updateMessage();
};

void TestVenueDownload::pinsToAdd_data()
{
    QTest::addColumn<QList<PoiData>>("published");
    QTest::addColumn<QList<Poi>>("storedPins");
    QTest::addColumn<int>("added");
    const PoiData parking = pin("parking", QString("Car park"), 52.9, -8.3);
    QTest::newRow("nothing stored") << QList<PoiData>{parking} << QList<Poi>{} << 1;
    QTest::newRow("same pin stored") << QList<PoiData>{parking} << QList<Poi>{stored(parking)} << 0;
    QTest::newRow("other label") << QList<PoiData>{parking}
                                 << QList<Poi>{stored(pin("parking", QString("Lay-by"), 52.9, -8.3))} << 1;
    // A missing label is a value of its own and does not match whatever label is stored.
    QTest::newRow("no label vs label") << QList<PoiData>{parking}
                                       << QList<Poi>{stored(pin("parking", std::nullopt, 52.9, -8.3))} << 1;
    QTest::newRow("other type") << QList<PoiData>{parking}
                                << QList<Poi>{stored(pin("toilet", QString("Car park"), 52.9, -8.3))} << 1;
    // 0.0001 degrees of latitude is about 11 metres, and even that makes it a different pin.
    QTest::newRow("moved") << QList<PoiData>{parking}
                           << QList<Poi>{stored(pin("parking", QString("Car park"), 52.9001, -8.3))} << 1;
    // Duplicates within the published list count as well: the first copy is added and the second
    // is not.
    QTest::newRow("listed twice") << QList<PoiData>{parking, parking} << QList<Poi>{} << 1;
}

void TestVenueDownload::pinsToAdd()
{
    QFETCH(QList<PoiData>, published);
    QFETCH(QList<Poi>, storedPins);
    QFETCH(int, added);
    QCOMPARE(publishedPoisToAdd(published, storedPins).size(), added);
}

void TestVenueDownload::downloadingTwiceKeepsOnePinEachAndTheUsersOwn()
{
    // Declared first so that it is destroyed last, after the objects that were configured to work
    // in it.
    QTemporaryDir dir;
    QNetworkAccessManager network;
    ServiceClient client(&network, "http://127.0.0.1:9");
    VenueStorageService store(client);
    // Both configure calls are asynchronous; waiting for each one means the stores are set up
    // before the notifier or a pin uses them.
    blockingWait(store.configure(dir.path()));
    DatabaseService db;
    blockingWait(db.configure(dir.path()));
    VenueListNotifier venues(store);

    VenuePackage package;
    package.venue = Venue::create("Lough Derg", VenueType::lake, "Clare", "IE", 52.9, -8.3, "", {"Pike"},
                                  VenueVisibility::personal, false, {});
    package.pois = {pin("parking", QString("Car park"), 52.91, -8.31), pin("boat_ramp", std::nullopt, 52.92, -8.32)};

    // Shares the type parking with a published pin but differs in label and position, so it must
    // be neither matched to that pin nor removed.
    Poi own;
    own.venueName = "Lough Derg";
    own.type = "parking";
    own.label = "My spot";
    own.latitude = 52.95;
    own.longitude = -8.35;
    blockingWait(db.savePoi(own));

    blockingWait(saveVenuePackage(package, &venues, &db, nullptr));
    // Repeats the same save, so pins and venue are now matched against what the first one stored.
    // Expected afterwards are one venue and 2 published pins plus the user's own, 3 in total.
    blockingWait(saveVenuePackage(package, &venues, &db, nullptr));

    QCOMPARE(venues.venues().size(), 1);
    QVERIFY(venues.venues().first().isDownloaded);
    // The package's venue was created as personal, so the shared visibility comes from the save.
    QCOMPARE(venues.venues().first().visibility, VenueVisibility::shared);
    const QList<Poi> pins = blockingWait(db.getPoisForVenue("Lough Derg"));
    QCOMPARE(pins.size(), 3);
    int own_ = 0;
    for (const Poi &p : pins)
        own_ += p.id == own.id && p.label == QString("My spot") ? 1 : 0;
    QCOMPARE(own_, 1);
}

// Just 1 takes the singular, so 0 gives "Updated 0 venues", and the failure part appears when the
// failed count is above zero.
void TestVenueDownload::updateMessage_data()
{
    QTest::addColumn<int>("updated");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1 << 0 << "Updated 1 venue";
    QTest::newRow("none") << 0 << 0 << "Updated 0 venues";
    QTest::newRow("one failed") << 2 << 1 << "Updated 2 venues, 1 failed";
}

void TestVenueDownload::updateMessage()
{
    QFETCH(int, updated);
    QFETCH(int, failed);
    QFETCH(QString, text);
    QCOMPARE(venueUpdateMessage({updated, failed}), text);
}

QTEST_MAIN(TestVenueDownload)
#include "test_venue_download.moc"
