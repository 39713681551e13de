/*
 * Falls back to a folder pick for saving: /docs with the name log.csv gives /docs/log.csv, with no
 * check here whether that file already exists.
 */
#include "app/platform_services.h"

#include <QDir>

QCoro::Task<std::optional<QString>> PlatformServices::pickSaveFile(QString title, QString suggestedName,
                                                                   QStringList nameFilters)
{
    Q_UNUSED(nameFilters);
    QCoro::Task<std::optional<QString>> picking = pickFolder(std::move(title));
    const std::optional<QString> folder = co_await picking;
    if (!folder)
        co_return std::nullopt;
    co_return QDir(*folder).filePath(suggestedName);
}
