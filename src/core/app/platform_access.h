#pragma once
// PlatformAccess: the desktop platform (PlatformServices) and the packaged country registry as one
// observable object the screens can be given: the documents folder, the folder chooser, the
// browser, the version of this build, and the list of configured countries.

#include <QObject>
#include <QString>

#include "app/platform_services.h"
#include "constants/country_config_registry.h"

class PlatformAccess : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    PlatformAccess(PlatformServices &platform, CountryConfigRegistry &countries, QObject *parent = nullptr)
        : QObject(parent), m_platform(platform), m_countries(countries)
    {
    }

    PlatformServices &services() const { return m_platform; }
    const CountryConfigRegistry &countries() const { return m_countries; }
    QString appVersion() const { return m_platform.appVersion(); }
    // Opens `url` in the system browser; false when the platform reports a failure.
    Q_INVOKABLE bool openUrl(const QUrl &url) { return m_platform.openUrl(url); }

private:
    PlatformServices &m_platform;
    CountryConfigRegistry &m_countries;
};
