#pragma once
// RecordFormatError: a JSON object (or a stored column) does not have the shape a journal record
// needs: a missing required key, a value of the wrong type, an unreadable date.

#include <QString>

#include <stdexcept>

class RecordFormatError : public std::runtime_error {
public:
    explicit RecordFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
