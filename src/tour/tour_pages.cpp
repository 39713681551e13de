#include "tour_pages.h"

namespace tour {

namespace {

// A page that shows by itself once the application has started: its item `objectName`.
std::function<QString(TourApp &)> shown(const QString &objectName)
{
    return [objectName](TourApp &app) {
        return app.waitForItem(objectName) ? QString() : QStringLiteral("\"%1\" is not shown").arg(objectName);
    };
}

// A destination of the shell, chosen through the navigation index.
std::function<QString(TourApp &)> destination(int index, const QString &objectName)
{
    return [index, objectName](TourApp &app) {
        app.services().navigation().setIndex(index);
        return app.waitForItem(objectName) ? QString() : QStringLiteral("\"%1\" is not shown").arg(objectName);
    };
}

} // namespace

// A page opened over the shell is one more row, for example:
//   {"trip_detail", Start::shell, [](TourApp &app) {
//        const QVariantMap day{{"day", <the newest trip's day from app.services().trips()>}};
//        return app.openPage(QStringLiteral("screens/TripDetailPage.qml"), day) ? QString()
//                                                                               : QStringLiteral("not opened");
//    }},
const QList<TourPage> &tourPages()
{
    static const QList<TourPage> pages = {
        {QStringLiteral("wizard"), Start::wizard, shown(QStringLiteral("setupScreen"))},
        {QStringLiteral("signin"), Start::signIn, shown(QStringLiteral("authScreen"))},
        {QStringLiteral("home"), Start::shell, destination(0, QStringLiteral("destination_Home"))},
        {QStringLiteral("catches"), Start::shell, destination(1, QStringLiteral("destination_Catches"))},
        {QStringLiteral("map"), Start::shell, destination(2, QStringLiteral("destination_Map"))},
        {QStringLiteral("venues"), Start::shell, destination(3, QStringLiteral("destination_Venues"))},
    };
    return pages;
}

} // namespace tour
