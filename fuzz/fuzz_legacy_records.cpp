// Feeds arbitrary bytes to the legacy journal record readers, as the import does with each file:
// decode JSON, then each record reader. A reader may refuse the input (an exception); it must not
// crash, and a record it accepts must survive its own JSON form unchanged.
//
// Run (the core library is built with recoverable UBSan checks, so make them fatal):
//   cmake --preset fuzz && cmake --build build-fuzz --target fuzz_legacy_records
//   mkdir -p /tmp/corpus && cp fuzz/corpus/legacy_records/* /tmp/corpus/
//   TZ=Europe/Dublin UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
//     build-fuzz/bin/fuzz/fuzz_legacy_records -max_total_time=180 -max_len=4096 /tmp/corpus
#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <exception>

#include "services/database_service_io.h"

namespace {
template <typename Record>
void check(const QByteArray &bytes)
{
    Record record;
    try {
        record = decodeLegacyRecord<Record>(bytes);
    } catch (const std::exception &) {
        return;
    }
    const nlohmann::ordered_json written = record.toJson();
    const std::string text = written.dump();
    const Record reread = Record::fromJson(nlohmann::ordered_json::parse(text));
    if (!(reread == record))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    check<Catch>(bytes);
    check<FishingTrip>(bytes);
    check<Poi>(bytes);
    check<PendingPhoto>(bytes);
    return 0;
}
