// JSON form: keys in field order, every key written, absent values as null.
#include "models/pending_photo.h"

#include "models/json_fields.h"

using namespace jsonfields;

PendingPhoto PendingPhoto::fromJson(const Json &j)
{
    requireObject(j, "PendingPhoto");
    PendingPhoto p;
    p.id = idField(j);
    p.imagePath = requiredString(j, "imagePath");
    p.date = optionalDate(j, "date");
    return p;
}

Json PendingPhoto::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonfields::toJson(id);
    j["imagePath"] = jsonfields::toJson(imagePath);
    j["date"] = jsonfields::toJson(date);
    return j;
}
