// Inside the layer's demo code: the data files a demo's header digests, found as the game
// will find them (the layer's one resolver).
#pragma once
#include <cstdint>
#include <string>

namespace tublo::demo {

// The digest of the data file `name` the game would open, and where it is (or which file
// the layer makes up in its place); false when there is none.
bool data_file_digest(const char* name, std::string& path, uint64_t& digest);

}  // namespace tublo::demo
