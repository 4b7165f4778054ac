// The made-up files of views.h: a short list of names and the functions that give their
// bytes. Looked at only when a file is opened, never once per frame.
#include "files/views.h"

#include <strings.h>

#include <utility>
#include <vector>

namespace tublo::files {
namespace {

struct View {
    std::string name;
    ViewBytes bytes;
};

std::vector<View>& views() {
    static std::vector<View> list;
    return list;
}

// The name's components, the Windows way: either slash separates, empty ones are dropped.
std::string canonical(const char* name) {
    std::string out;
    for (const char* p = name; *p; ++p) {
        const char c = *p == '\\' ? '/' : *p;
        if (c == '/' && (out.empty() || out.back() == '/')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

void set_view(const std::string& name, ViewBytes bytes) {
    const std::string key = canonical(name.c_str());
    for (View& v : views())
        if (strcasecmp(v.name.c_str(), key.c_str()) == 0) {
            v.bytes = std::move(bytes);
            return;
        }
    views().push_back(View{key, std::move(bytes)});
}

void clear_views() { views().clear(); }

const ViewBytes* view_for(const char* name) {
    if (!name || !*name || views().empty()) return nullptr;
    const std::string key = canonical(name);
    for (const View& v : views())
        if (strcasecmp(v.name.c_str(), key.c_str()) == 0) return &v.bytes;
    return nullptr;
}

}  // namespace tublo::files
