// The species statistics screen on the whole app: the empty state, the summary and card numbers
// in both unit systems, the charts, and which cards open the gallery with which catches.
#include <QtTest>

#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "species_stats_state.h"
#include "utils/coro.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

namespace {
Catch makeCatch(const QString &photo, std::optional<QString> species, const DateTime &date,
                std::optional<double> grams = {}, std::optional<QString> method = {})
{
    Catch c;
    c.title = photo;
    c.species = std::move(species);
    c.date = date;
    c.weightGrams = grams;
    c.method = std::move(method);
    c.latitude = 53.27;
    c.longitude = -9.05;
    c.imagePaths = {photo};
    return c;
}
} // namespace

// Repeater items are not QObject children of the item they sit in: found in the visual tree.
using testsupport::under;

class TestSpeciesStatsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void emptyWithoutSpecies();
    void showsNumbersAndOpensRecordCards();

private:
    QQuickItem *openScreen();
    QString text(const QString &objectName, QQuickItem *within = nullptr) const;
    Catch add(const Catch &c) { return *blockingWait(m_app->services().catches().addCatch(c)); }

    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<QObject> m_pages;
};

void TestSpeciesStatsScreen::init()
{
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.savedRoot = true, .signedIn = true});
    QVERIFY2(m_app->start(), qPrintable(m_app->errors()));
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("shell"));
    QQmlComponent helper(&m_app->engine());
    helper.setData("import QtQuick\nimport Lunkerlog\nQtObject {\n"
                   "  function open(page) { return Pages.open(page) }\n"
                   "  function depth() { return Pages.depth }\n"
                   "}\n",
                   QUrl("qrc:/species_stats_test/helper.qml"));
    m_pages.reset(helper.create());
    QVERIFY2(m_pages, qPrintable(helper.errorString()));
}

void TestSpeciesStatsScreen::cleanup()
{
    m_pages.reset();
    m_app.reset();
}

QQuickItem *TestSpeciesStatsScreen::openScreen()
{
    QVariant page;
    QMetaObject::invokeMethod(m_pages.get(), "open", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, QStringLiteral("screens/SpeciesStatsScreen.qml")));
    m_app->settle(400);
    return m_app->findItem(QStringLiteral("speciesStatsScreen"));
}

QString TestSpeciesStatsScreen::text(const QString &objectName, QQuickItem *within) const
{
    QQuickItem *item = within ? under(within, objectName) : m_app->findItem(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(objectName);
}

void TestSpeciesStatsScreen::emptyWithoutSpecies()
{
    // Catches, but none with a species (as a freshly imported journal), all older than the last 24
    // months and spanning more than one month chart.
    add(makeCatch("a.jpg", std::nullopt, DateTime::local(2019, 5, 1, 9), 2000));
    add(makeCatch("c.jpg", std::nullopt, DateTime::local(2016, 8, 1, 9), 2000));
    QVERIFY(openScreen());
    QQuickItem *empty = m_app->findItem("species_stats_empty");
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(text("species_stats_empty"), QStringLiteral("No species recorded yet"));
    QCOMPARE(text("page_title"), QStringLiteral("Species Stats"));
    QVERIFY(!m_app->findItem("species_stats_summary")->isVisible());
    // The patterns show all the same; the month chart ends with the newest catch.
    QVERIFY(m_app->findItem("species_stats_patterns")->isVisible());
    auto *st = m_app->findItem("speciesStatsScreen")->findChild<SpeciesStatsState *>();
    QVERIFY(st && st->hasCatches());
    // The statistics follow a new catch on a worker.
    QTRY_COMPARE(st->charts().first().toMap().value("total").toInt(), 1);
    QCOMPARE(st->charts().first().toMap().value("subtitle").toString(), QString::fromUtf8("Jun 2017 \u2013 May 2019"));
    // The statistics of the new catches have arrived (they follow on a worker): the chips stay.
    m_app->settle(300);
    QVERIFY(shown(*m_app, "stats_month_year_2016"));
    QVERIFY(m_app->click("stats_month_year_2016"));
    QTRY_COMPARE(st->monthYear(), 2016);
    QTRY_COMPARE(st->charts().first().toMap().value("total").toInt(), 1);
    QTRY_COMPARE(st->charts().first().toMap().value("subtitle").toString(), QString::fromUtf8("Jan 2015 \u2013 Dec 2016"));
    m_app->screenshot("species_stats_no_species_light_400x800");

    // The first catch with a species replaces the empty state.
    add(makeCatch("b.jpg", QStringLiteral("Pike"), DateTime::local(2025, 5, 2, 9)));
    QTRY_VERIFY(!empty->isVisible());
    QTRY_VERIFY(m_app->findItem("species_stats_card_Pike"));
    QCOMPARE(text("species_stats_summary_top"), QStringLiteral("Pike"));
}

void TestSpeciesStatsScreen::showsNumbersAndOpensRecordCards()
{
    const DateTime day = DateTime::now().addDays(-3);
    QList<Catch> perch;
    for (int i = 0; i < 6; ++i) {
        perch << add(makeCatch(QStringLiteral("p%1.jpg").arg(i), QStringLiteral("Perch"), day.addDays(-i),
                               i == 4 ? std::optional<double>(1500) : std::optional<double>(100 + i),
                               QStringLiteral("Spinning")));
    }
    for (int i = 0; i < 3; ++i)
        add(makeCatch(QStringLiteral("r%1.jpg").arg(i), QStringLiteral("Roach"), day));
    add(makeCatch("x.jpg", std::nullopt, day));

    QQuickItem *screen = openScreen();
    QVERIFY(screen);
    auto *state = screen->findChild<SpeciesStatsState *>();
    QVERIFY(state);
    QVERIFY(!m_app->findItem("species_stats_empty")->isVisible());
    QCOMPARE(text("species_stats_summary_species"), QStringLiteral("2"));
    QCOMPARE(text("species_stats_summary_catches"), QStringLiteral("9"));
    QCOMPARE(text("species_stats_summary_top"), QStringLiteral("Perch"));

    QQuickItem *perchCard = m_app->findItem("species_stats_card_Perch");
    QQuickItem *roachCard = m_app->findItem("species_stats_card_Roach");
    QVERIFY(perchCard && roachCard);
    QVERIFY(perchCard->y() < roachCard->y());
    QCOMPARE(text("species_stats_count", perchCard), QStringLiteral("6"));
    QCOMPARE(under(perchCard, "species_stats_bar")->property("value").toDouble(), 1.0);
    QCOMPARE(under(roachCard, "species_stats_bar")->property("value").toDouble(), 0.5);
    QQuickItem *pbWeight = under(perchCard, "species_stats_item_PB weight");
    QVERIFY(pbWeight);
    QCOMPARE(text("species_stats_item_value", pbWeight), QStringLiteral("1.50 kg"));
    QVERIFY(under(perchCard, "species_stats_item_Top method"));
    QVERIFY(!under(roachCard, "species_stats_item_PB weight"));
    QVERIFY(!under(roachCard, "species_stats_item_Top method"));

    blockingWait(m_app->services().settings().setUnitSystem(UnitSystem::imperial));
    QTRY_COMPARE(text("species_stats_item_value", under(perchCard, "species_stats_item_PB weight")),
                 QStringLiteral("3 lb 4.9 oz"));

    // The charts: every catch this month's bar, no weather stored on any trip.
    QCOMPARE(text("stats_chart_months_readout"), QStringLiteral("10 catches"));
    QVERIFY(m_app->findItem("stats_chart_pressure_empty")->isVisible());
    QCOMPARE(m_app->findItem("stats_chart_pressure_empty")->childItems().value(0)->property("text").toString(),
             QStringLiteral("No weather recorded yet"));
    QCOMPARE(text("stats_chart_species_readout"), QStringLiteral("9 catches"));

    // A tapped bar shows its detail; the arrow keys move to the next bar.
    auto *flick = qobject_cast<QQuickItem *>(m_app->findItem("page_content"));
    QVERIFY(flick);
    flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
    m_app->settle(100);
    QVERIFY(m_app->click("stats_chart_species_bar_0"));
    QTRY_COMPARE(text("stats_chart_species_readout"), QStringLiteral("Perch: 6 catches (67%)"));
    m_app->findItem("stats_chart_species_bar_0")->forceActiveFocus();
    QTest::keyClick(m_app->window(), Qt::Key_Down);
    QTRY_COMPARE(text("stats_chart_species_readout"), QStringLiteral("Roach: 3 catches (33%)"));
    flick->setProperty("contentY", 0);
    m_app->settle(100);

    // A card without a record does not react.
    QVERIFY(m_app->click("species_stats_card_Roach"));
    m_app->settle(100);
    QVERIFY(state->lastGalleryStart().isEmpty());
    QCOMPARE(state->galleryStart(QStringLiteral("Roach")), QVariantMap());

    // A card with a record opens the species' catches, newest first, at the heaviest.
    QSignalSpy requested(state, &SpeciesStatsState::galleryRequested);
    QVERIFY(m_app->click("species_stats_card_Perch"));
    QTRY_COMPARE(requested.count(), 1);
    QStringList newestFirst;
    for (const Catch &c : perch)
        newestFirst << c.id;
    QCOMPARE(state->lastGalleryStart().value("catchIds").toStringList(), newestFirst);
    QCOMPARE(state->lastGalleryStart().value("initialIndex").toInt(), 4);
}

QTEST_MAIN(TestSpeciesStatsScreen)
#include "test_species_stats_screen.moc"
