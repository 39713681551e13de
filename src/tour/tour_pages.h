#pragma once
// The pages of the tour: a name (the screenshots' file name prefix), where the application starts,
// and how to bring the page on screen from there.

#include <QList>
#include <QString>

#include <functional>

#include "tour_app.h"

namespace tour {

struct TourPage {
    QString name;
    Start start;
    // Brings the page on screen in an application started at `start`; gives "" when it shows, else
    // what went wrong. Pages of one start share one application, in table order; pages opened over
    // the shell are closed before the next page.
    std::function<QString(TourApp &)> show;
};

const QList<TourPage> &tourPages();

// A page's answer that starts with this is not a failure: the library holds nothing it could show.
inline const QString kSkipped = QStringLiteral("skipped: ");

} // namespace tour
