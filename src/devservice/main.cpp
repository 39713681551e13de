// lunkerlog-devservice --port P --data DIR [--config FILE]
// Runs the local stand-in of Lunkerlog's service on 127.0.0.1 until it is stopped.

#include "dev_service.h"

#include "utils/log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Exits with 2 for unusable arguments or configuration, with 1 when the service does not start,
// and otherwise with the event loop's own result.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lunkerlog-devservice"));
    Log::installQtMessageSink();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local development stand-in of the Lunkerlog service"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 = any free port)."),
                                        QStringLiteral("P"), QStringLiteral("8787"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder (database, keys, tile cache)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("JSON configuration file."),
                                          QStringLiteral("FILE"));
    parser.addOptions({portOption, dataOption, configOption});
    // Ends the process itself after --help or an unknown option, so the code below sees only
    // options that parsed.
    parser.process(app);

    DevServiceConfig config;
    bool portOk = false;
    // Read into a type wider than a port so that the range test works: 70000 is refused here,
    // while narrowing it to quint16 first would give 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "lunkerlog-devservice: --port must be a number from 0 to 65535\n");
        return 2;
    }
    config.port = quint16(port);
    if (!parser.isSet(dataOption)) {
        std::fprintf(stderr, "lunkerlog-devservice: --data DIR is required\n");
        return 2;
    }
    config.dataDir = parser.value(dataOption);
    if (parser.isSet(configOption)) {
        // The result is an error text, empty on success. The file is applied before the service is
        // built from the configuration.
        const QString error = applyDevServiceConfigFile(parser.value(configOption), config);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "lunkerlog-devservice: %s\n", qPrintable(error));
            return 2;
        }
    }

    DevService service(config);
    // A port of 0 means failure here, unlike on the command line, where 0 asks for any free port.
    if (service.start() == 0) {
        std::fprintf(stderr, "lunkerlog-devservice: could not start (see the log above)\n");
        return 1;
    }
    std::printf("lunkerlog-devservice listening on %s (data in %s)\n", qPrintable(service.baseUrl()),
                qPrintable(QDir(config.dataDir).absolutePath()));
    // Output to a pipe is buffered, so without the flush a parent process waiting for this line
    // might not see it while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
