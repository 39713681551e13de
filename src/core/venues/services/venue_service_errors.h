#pragma once
// Failures of the venue requests to the service.

#include "services/service_client.h"

#include <stdexcept>
#include <string>

// The service answered with a status the operation does not accept ("Search failed: 500").
class VenueHttpError : public std::runtime_error {
public:
    VenueHttpError(const std::string &message, int status) : std::runtime_error(message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

// No answer: a network failure or the request's time limit ran out.
class VenueRequestError : public std::runtime_error {
public:
    VenueRequestError(const std::string &message, bool timedOut) : std::runtime_error(message), m_timedOut(timedOut) {}
    bool timedOut() const { return m_timedOut; }

private:
    bool m_timedOut;
};

// Throws VenueRequestError when the request got no answer.
inline void requireAnswer(const ServiceResponse &response)
{
    if (response.answered())
        return;
    const bool timedOut = response.failure == ServiceResponse::Failure::Timeout;
    throw VenueRequestError((timedOut ? "Request timed out: " : "Network error: ") + response.errorText.toStdString(),
                            timedOut);
}

// Standard form encoding of one query value: unreserved characters kept, blank as "+", the rest
// percent-encoded.
QString formEncode(const QString &value);
// Builds a query from name/value pairs in the given order, each value form-encoded.
QUrlQuery formQuery(const QList<QPair<QString, QString>> &items);
