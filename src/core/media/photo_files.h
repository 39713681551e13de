#pragma once
// Which files the imports take as photos, and finding them in a folder or a folder tree.

#include <QString>
#include <QStringList>

namespace media {

// The extensions of photos the imports take, lower case without the dot:
// jpg, jpeg, png, heic, heif.
const QStringList &photoExtensions();

// True when the name's extension is one of photoExtensions(), in any letter case.
bool isPhotoFileName(const QString &name);

// The photos in `folder`: the regular files directly inside it (links to files count) with a
// photo extension, in the order the file system lists them. With `recursive`, then the photos of
// each sub-folder, depth first. A tree walk never enters hidden folders, links to folders (so no
// loop), folders already entered through another path, or a folder named "Lunkerlog" (the
// library's own folder of copies, which would import the journal's photos again).
QStringList listPhotoFiles(const QString &folder, bool recursive);

// True when listPhotoFiles(folder, true) would enter at least one sub-folder.
bool hasEnterableSubfolders(const QString &folder);

} // namespace media
