// The program's resources: FindResourceA, LoadResource, LockResource and SizeofResource
// over the table tools/rc compiled in from resources/tublo.rc. Names match without regard
// to case; numbered resources are found by MAKEINTRESOURCE ids or "#123" strings. Only the
// program's own module holds resources, and types are numbers (RT_BITMAP, RT_GROUP_ICON...).
#include <cctype>
#include <functional>

#include "resource_table.h"
#include "win32.h"

namespace tublo::win32 {
namespace {

// A resource name or type as Windows reads one: a number (MAKEINTRESOURCE or "#123"), or
// otherwise a name.
struct Key {
    bool numeric = false;
    int id = 0;
    const char* name = nullptr;
};

Key read_key(LPCSTR text) {
    if (IS_INTRESOURCE(text)) return Key{true, static_cast<WORD>(reinterpret_cast<uintptr_t>(text)), nullptr};
    if (text[0] == '#' && text[1]) {
        long id = 0;
        const char* p = text + 1;
        for (; std::isdigit(static_cast<unsigned char>(*p)) && id <= 0xFFFF; ++p) id = id * 10 + (*p - '0');
        if (!*p && id <= 0xFFFF) return Key{true, static_cast<int>(id), nullptr};
    }
    return Key{false, 0, text};
}

bool our_module(HMODULE module) { return !module || module == module_handle(); }

// The table entry a handle names, or null for anything that did not come from FindResourceA.
const ResourceEntry* entry_of(HRSRC res) {
    const auto* e = reinterpret_cast<const ResourceEntry*>(res);
    std::less<const ResourceEntry*> before;
    if (!e || before(e, resource_table) || !before(e, resource_table + resource_count)) return nullptr;
    if ((reinterpret_cast<uintptr_t>(e) - reinterpret_cast<uintptr_t>(resource_table)) %
        sizeof(ResourceEntry))
        return nullptr;
    return e;
}

}  // namespace
}  // namespace tublo::win32

using namespace tublo::win32;
using tublo::ResourceEntry;

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    if (!our_module(hModule) || !lpName || !lpType) return nullptr;
    Key type = read_key(lpType);
    Key name = read_key(lpName);
    if (!type.numeric) return nullptr;  // the table has numbered types only
    for (std::size_t i = 0; i < tublo::resource_count; ++i) {
        const ResourceEntry& e = tublo::resource_table[i];
        if (e.type != type.id) continue;
        bool found = name.numeric ? !e.name && e.id == name.id : e.name && same_name(e.name, name.name);
        if (found) return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&e));
    }
    return nullptr;  // ERROR_RESOURCE_NAME_NOT_FOUND
}

// A loaded resource is its bytes in the program's image, as on 32-bit Windows: nothing is
// copied, and the handle is the address LockResource gives back.
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
    const ResourceEntry* e = our_module(hModule) ? entry_of(hResInfo) : nullptr;
    return e ? const_cast<unsigned char*>(e->data) : nullptr;
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    const ResourceEntry* e = our_module(hModule) ? entry_of(hResInfo) : nullptr;
    return e ? static_cast<DWORD>(e->size) : 0;
}
