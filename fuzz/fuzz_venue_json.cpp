// Feeds arbitrary bytes to every reader of a venue's JSON forms, as the venue store and the venue
// client do with the service's answers and the legacy files: the local form, the popular-venues
// form, the package form, a point of interest, and the stored list columns.
// A reader may refuse the input (an exception); it must not crash. A venue it accepts must survive
// its own local JSON form: written, read back and written again gives the same text (publishedAt
// included), and the stored list columns only ever fail with VenueFormatError.
//
//   build-fuzz/bin/fuzz/fuzz_venue_json -max_len=4096 fuzz/corpus/venue_json
#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <exception>

#include "venues/models/venue.h"

namespace {
using ojson = nlohmann::ordered_json;

void roundTrip(const Venue &venue)
{
    const ojson written = venue.toJson();
    Venue back;
    try {
        back = Venue::fromJson(ojson::parse(written.dump()));
    } catch (const std::exception &) {
        std::abort(); // the venue's own form must read back
    }
    if (back.toJson().dump() != written.dump())
        std::abort();
}

template <typename Read>
void tryRead(Read read)
{
    try {
        read();
    } catch (const std::exception &) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    // The stored list columns: any failure is the promised VenueFormatError.
    try {
        const QStringList list = decodeStringList(text);
        if (decodeStringList(encodeStringList(list)) != list)
            std::abort();
    } catch (const VenueFormatError &) {
    }
    try {
        decodeBoundaryPoints(text);
    } catch (const VenueFormatError &) {
    }

    const ojson json = ojson::parse(text, nullptr, false);
    if (json.is_discarded())
        return 0;
    tryRead([&] { roundTrip(Venue::fromJson(json)); });
    tryRead([&] {
        const Venue venue = venueFromServerJson(json, QStringLiteral("IE"));
        roundTrip(venue);
        tryRead([&] { checkServiceVenueRanges(venue); });
    });
    tryRead([&] {
        const VenuePackage package = venuePackageFromServerJson(json);
        roundTrip(package.venue);
        tryRead([&] { checkServicePackageRanges(package); });
        for (const PoiData &poi : package.pois)
            if (!(PoiData::fromJson(poi.toJson()) == poi))
                std::abort();
    });
    tryRead([&] { PoiData::fromJson(json); });
    return 0;
}
