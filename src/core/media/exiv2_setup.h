#pragma once
// Exiv2's process-wide set-up, done once before any thread reads metadata: its warnings muted
// (the application reports what matters itself), the XMP parser initialised (it must be before
// images are read on several threads), and ISO-BMFF images (HEIC/HEIF from phones) switched on.

namespace media {

void initialiseExiv2();

} // namespace media
