// JSON form: keys in field order, every key written, absent values as null.
#include "models/poi.h"

#include "models/json_fields.h"

using namespace jsonfields;

// Unlike the label, the tags key must be there: [] is fine, but missing or null throws. The type
// is taken as any text, without checking it against the known types.
Poi Poi::fromJson(const Json &j)
{
    requireObject(j, "Poi");
    Poi p;
    p.id = idField(j);
    p.venueName = requiredString(j, "venueName");
    p.type = requiredString(j, "type");
    p.label = optionalString(j, "label");
    p.tags = requiredStringList(j, "tags");
    p.latitude = requiredReal(j, "latitude");
    p.longitude = requiredReal(j, "longitude");
    p.createdAt = requiredDate(j, "createdAt");
    return p;
}

Json Poi::toJson() const
{
    Json j = Json::object();
    // Qualified because the member toJson hides the namespace functions of the same name.
    j["id"] = jsonfields::toJson(id);
    j["venueName"] = jsonfields::toJson(venueName);
    j["type"] = jsonfields::toJson(type);
    j["label"] = jsonfields::toJson(label);
    j["tags"] = jsonfields::toJson(tags);
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["createdAt"] = jsonfields::toJson(createdAt);
    return j;
}
