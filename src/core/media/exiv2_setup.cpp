#include "media/exiv2_setup.h"

// Exiv2 0.27 still hands out std::auto_ptr; keep its deprecation noise out of our build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <mutex>

namespace media {

void initialiseExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        // Debian's build of Exiv2 0.27 has the ISO-BMFF reader compiled in, off until asked for.
        Exiv2::enableBMFF(true);
    });
}

} // namespace media
