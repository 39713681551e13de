// lunkerlog-tour: screenshots of every page of the application, for review.
//   lunkerlog-tour --library ROOT --out DIR [--sizes 400x800,1280x800] [--themes light,dark]
//                  [--pages home,map]
// Opens the real QML module offscreen on the library ROOT (created when missing), signed in
// against the stand-in service running in this process, and writes one PNG per page, size and
// theme, named <page>_<theme>_<w>x<h>.png, printing one line per page. The pages are the table
// of tour_pages.cpp. Exit status: 0 when every page showed (or was skipped for want of what the
// library holds, said on its line) and QML printed no warning, 1 otherwise, 2 on a usage error.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

#include "dev_service.h"
#include "tour_pages.h"
#include "utils/log.h"
#include "utils/dates.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {

int g_qmlWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

// Warnings of the QML engine and of QML code: their categories, or a message that names a QML or
// JavaScript file (binding errors, type errors, type loading).
bool fromQml(const QMessageLogContext &context, const QString &message)
{
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    return category.startsWith("qml") || category.startsWith("js") || category.startsWith("qt.qml")
           || category.startsWith("qt.quick") || message.contains(QLatin1String(".qml"))
           || message.contains(QLatin1String(".js:")) || message.contains(QLatin1String("qrc:/"));
}

void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml(context, message))
        ++g_qmlWarnings;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

struct Options {
    QString library;
    QString out;
    QList<QSize> sizes;
    QStringList themes;
    QStringList pages;
};

// "400x800,1280x800" → sizes; empty on a malformed list.
QList<QSize> parseSizes(const QString &text)
{
    QList<QSize> sizes;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList wh = part.trimmed().split(QLatin1Char('x'));
        bool okW = false;
        bool okH = false;
        const int w = wh.value(0).toInt(&okW);
        const int h = wh.value(1).toInt(&okH);
        if (wh.size() != 2 || !okW || !okH || w <= 0 || h <= 0)
            return {};
        sizes << QSize(w, h);
    }
    return sizes;
}

std::optional<Options> parseOptions(const QCoreApplication &app, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Screenshots of every page of Lunkerlog."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("library"), QStringLiteral("The library folder (created when missing)."),
                      QStringLiteral("ROOT")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Where the PNG files go."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("sizes"), QStringLiteral("Window sizes, WxH separated by commas."),
                      QStringLiteral("SIZES"), QStringLiteral("400x800,1280x800")});
    parser.addOption({QStringLiteral("themes"), QStringLiteral("light and/or dark, separated by commas."),
                      QStringLiteral("THEMES"), QStringLiteral("light,dark")});
    parser.addOption({QStringLiteral("pages"), QStringLiteral("Only these pages (names separated by commas)."),
                      QStringLiteral("PAGES")});
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << "\n";
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        err << parser.helpText();
        return std::nullopt;
    }
    Options options;
    options.library = parser.value(QStringLiteral("library"));
    options.out = parser.value(QStringLiteral("out"));
    if (options.library.isEmpty() || options.out.isEmpty()) {
        err << "lunkerlog-tour: --library ROOT and --out DIR are required\n";
        return std::nullopt;
    }
    options.sizes = parseSizes(parser.value(QStringLiteral("sizes")));
    if (options.sizes.isEmpty()) {
        err << "lunkerlog-tour: --sizes takes WxH values such as 400x800,1280x800\n";
        return std::nullopt;
    }
    options.themes = parser.value(QStringLiteral("themes")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &theme : options.themes) {
        if (theme != QLatin1String("light") && theme != QLatin1String("dark")) {
            err << "lunkerlog-tour: unknown theme \"" << theme << "\" (light, dark)\n";
            return std::nullopt;
        }
    }
    if (options.themes.isEmpty()) {
        err << "lunkerlog-tour: --themes is empty\n";
        return std::nullopt;
    }
    QStringList known;
    for (const tour::TourPage &page : tour::tourPages())
        known << page.name;
    options.pages = parser.isSet(QStringLiteral("pages"))
                        ? parser.value(QStringLiteral("pages")).split(QLatin1Char(','), Qt::SkipEmptyParts)
                        : known;
    for (const QString &name : options.pages) {
        if (!known.contains(name)) {
            err << "lunkerlog-tour: unknown page \"" << name << "\" (" << known.join(QStringLiteral(", ")) << ")\n";
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The same pixels on every machine, with or without a GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lunkerlog"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lunkerlog"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("lunkerlog.com"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Log::installQtMessageSink();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    g_previousHandler = qInstallMessageHandler(countingHandler);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const std::optional<Options> options = parseOptions(app, err);
    if (!options)
        return 2;
    const QString library = QDir(options->library).absolutePath();
    const QDir outDir(QDir(options->out).absolutePath());
    if (!QDir().mkpath(library) || !QDir().mkpath(outDir.path())) {
        err << "lunkerlog-tour: cannot create " << library << " or " << outDir.path() << "\n";
        return 1;
    }

    QTemporaryDir serviceData;
    DevServiceConfig config;
    config.port = 0;
    config.dataDir = serviceData.path();
    DevService service(config);
    if (!serviceData.isValid() || service.start() == 0) {
        err << "lunkerlog-tour: the stand-in service did not start\n";
        return 1;
    }
    const tour::TourSettings settings{library, service.baseUrl(),
                                      [&service](const QString &id) { return service.publishNewerVersion(id); }};

    // Pages of one start share one application; starts in the table's order.
    QList<tour::Start> starts;
    QList<const tour::TourPage *> selected;
    for (const tour::TourPage &page : tour::tourPages()) {
        if (!options->pages.contains(page.name))
            continue;
        selected << &page;
        if (!starts.contains(page.start))
            starts << page.start;
    }

    bool failed = false;
    QHash<QString, QString> signIn;
    for (tour::Start start : starts) {
        // Warnings printed while the application starts count for its first page.
        int warningsBefore = g_qmlWarnings;
        tour::TourApp session(settings, start, &signIn);
        const bool started = session.start();
        for (const tour::TourPage *page : selected) {
            if (page->start != start)
                continue;
            QString problem = started ? QString() : session.error();
            QStringList files;
            if (problem.isEmpty()) {
                session.closePages();
                problem = page->show(session);
            }
            for (const QString &theme : options->themes) {
                if (!problem.isEmpty())
                    break;
                session.setDark(theme == QLatin1String("dark"));
                for (const QSize &size : options->sizes) {
                    session.resize(size.width(), size.height());
                    session.settle(300);
                    session.waitForTiles(8000); // a new size may show new tiles
                    session.settle(50);
                    const QString file = QStringLiteral("%1_%2_%3x%4.png")
                                             .arg(page->name, theme)
                                             .arg(size.width())
                                             .arg(size.height());
                    if (!session.save(outDir.filePath(file))) {
                        problem = QStringLiteral("could not write ") + outDir.filePath(file);
                        break;
                    }
                    files << file;
                }
            }
            const int warnings = g_qmlWarnings - warningsBefore;
            warningsBefore = g_qmlWarnings;
            if (problem.startsWith(tour::kSkipped)) {
                // What the library does not hold (the user's own pins, say) is not made up.
                out << page->name << ": " << problem << "\n";
            } else if (!problem.isEmpty()) {
                failed = true;
                out << page->name << ": FAILED: " << problem << "\n";
            } else {
                out << page->name << ": " << files.join(QLatin1Char(' '))
                    << (warnings > 0 ? QStringLiteral(" (%1 QML warnings)").arg(warnings) : QString()) << "\n";
            }
            out.flush();
        }
    }
    if (g_qmlWarnings > 0)
        err << "lunkerlog-tour: " << g_qmlWarnings << " QML warnings\n";
    return failed || g_qmlWarnings > 0 ? 1 : 0;
}
