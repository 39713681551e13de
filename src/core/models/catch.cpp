// JSON form: keys in field order, every key written, absent values as null.
#include "models/catch.h"

#include "models/json_fields.h"

using namespace jsonfields;

// The first bad field throws, so the caller never receives a half-filled catch. Title, position
// and date must be present; a missing or null id gives an empty one.
Catch Catch::fromJson(const Json &j)
{
    requireObject(j, "Catch");
    Catch c;
    c.id = idField(j);
    c.title = requiredString(j, "title");
    c.species = optionalString(j, "species");
    c.description = optionalString(j, "description");
    c.weightGrams = optionalReal(j, "weightGrams");
    c.lengthMm = optionalReal(j, "lengthMm");
    c.method = optionalString(j, "method");
    c.bait = optionalString(j, "bait");
    c.rig = optionalString(j, "rig");
    c.latitude = requiredReal(j, "latitude");
    c.longitude = requiredReal(j, "longitude");
    // A non-null imagePaths wins, even an empty array, which gives a catch without photos.
    // Otherwise imagePath is required: "a.jpg" there becomes a list of one, and its absence
    // throws.
    const auto paths = j.find("imagePaths");
    if (paths != j.end() && !paths->is_null())
        c.imagePaths = stringList(*paths, "imagePaths");
    else
        c.imagePaths = QStringList{requiredString(j, "imagePath")}; // older single-photo form
    c.date = requiredDate(j, "date");
    return c;
}

Json Catch::toJson() const
{
    Json j = Json::object();
    // The namespace must be spelled out, because inside this member the plain name toJson finds
    // the member itself.
    j["id"] = jsonfields::toJson(id);
    j["title"] = jsonfields::toJson(title);
    j["species"] = jsonfields::toJson(species);
    j["description"] = jsonfields::toJson(description);
    j["weightGrams"] = jsonfields::toJson(weightGrams);
    j["lengthMm"] = jsonfields::toJson(lengthMm);
    j["method"] = jsonfields::toJson(method);
    j["bait"] = jsonfields::toJson(bait);
    j["rig"] = jsonfields::toJson(rig);
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["imagePaths"] = jsonfields::toJson(imagePaths);
    // Repeats the first photo under the single-photo key, or null without photos. fromJson ignores
    // it here, as imagePaths is always written as an array.
    j["imagePath"] = imagePaths.isEmpty() ? Json(nullptr) : jsonfields::toJson(imagePaths.first());
    j["date"] = jsonfields::toJson(date);
    return j;
}
