#pragma once
// A deterministic crash point for the interrupted-import tests of `lunkerlog-cli import`.
//
// LUNKERLOG_TEST_ABORT_AT=<point>:<n> ends the process at once (std::_Exit, no destructors, no
// commit: as a kill -9 would) right after the n-th (from 1) log line of that point:
//   copy     "Imported photo: " or "Imported pending photo: " (a photo copied into the library)
//   catch    "Added catch: "         (a catch stored in the open write batch)
//   trip     "Created trip for "     (a trip stored in the open write batch, tag TripProvider)
//   weather  "Weather fetched for trip "
// The exit status is kExitStatus. Unset or malformed: nothing happens.

#include <QString>
#include <QStringList>

#include "utils/log.h"

namespace cli {

class ImportAbortPoint : public LogSink {
public:
    static constexpr int kExitStatus = 86;
    static constexpr const char *kVariable = "LUNKERLOG_TEST_ABORT_AT";

    ImportAbortPoint();
    ~ImportAbortPoint() override;
    ImportAbortPoint(const ImportAbortPoint &) = delete;
    ImportAbortPoint &operator=(const ImportAbortPoint &) = delete;

    void write(const LogRecord &record) override;

private:
    QString m_tag;
    QStringList m_prefixes;
    int m_remaining = 0;
    bool m_installed = false;
};

} // namespace cli
