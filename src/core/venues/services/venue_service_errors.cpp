/*
 * Builds form-encoded queries, encoding names and values before joining them so that "&" or "="
 * inside a value cannot split a pair.
 */
#include "venues/services/venue_service_errors.h"

#include <QUrl>

QString formEncode(const QString &value)
{
    // Blanks stay raw until a literal "+" has become "%2B", so the two remain distinct: "a b+c~"
    // gives "a+b%2Bc%7E".
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArray(" *"), QByteArray("~"));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QUrlQuery formQuery(const QList<QPair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[name, value] : items)
        parts.append(formEncode(name) + QLatin1Char('=') + formEncode(value));
    QUrlQuery query;
    query.setQuery(parts.join(QLatin1Char('&')));
    return query;
}
