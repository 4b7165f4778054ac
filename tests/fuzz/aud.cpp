// libFuzzer target: the input is a sound pack, walked by the pack tool's reader and every
// entry it accepts copied out, as `tublo-aud list` and `extract` do. An accepted entry
// always lies inside the input.
#include <cstdlib>
#include <sstream>
#include <string>

#include "pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    aud::Listing listing = aud::walk(in);
    for (const aud::Entry& e : listing.entries) {
        if (e.header.size < 0 || e.offset + aud::kHeaderSize + uint64_t(e.header.size) > size) std::abort();
        in.clear();
        in.seekg(static_cast<std::streamoff>(e.offset + aud::kHeaderSize));
        std::ostringstream out;
        if (!aud::copy_bytes(in, out, uint64_t(e.header.size)) || out.str().size() != size_t(e.header.size))
            std::abort();
    }
    if (listing.damaged && listing.damage_offset > size) std::abort();
    return 0;
}
