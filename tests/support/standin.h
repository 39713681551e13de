#pragma once
// The stand-in service running in the test process, on a free port, over a temporary data folder.

#include <QTemporaryDir>

#include <memory>

#include "dev_service.h"

namespace testsupport {

class StandIn {
public:
    StandIn()
    {
        DevServiceConfig config;
        config.port = 0;
        config.dataDir = m_data.path();
        m_service = std::make_unique<DevService>(config);
        m_started = m_service->start() != 0;
    }
    bool started() const { return m_started; }
    QString baseUrl() const { return m_service->baseUrl(); }

private:
    QTemporaryDir m_data;
    std::unique_ptr<DevService> m_service;
    bool m_started = false;
};

} // namespace testsupport
