// A helper of scripts/windows-check.sh, run under Wine: reads tublo.exe's version resource
// and application manifest (argv[1]) the way Windows does, through the version and
// activation-context calls, and prints one line of what they say:
//   version 0.1 0.1.0.0 Tublo, manifest asInvoker, 4 systems, dpiAware true
// Exits 1 when either is missing or cannot be read.
#include <windows.h>

#include <cstdio>
#include <vector>

// The product name, product version and fixed file version; false when there are none.
static bool PrintVersion(const char* path) {
    DWORD ignored = 0, size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return false;
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(path, 0, size, info.data())) return false;
    VS_FIXEDFILEINFO* fixed = NULL;
    char *product = NULL, *version = NULL;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\", (void**)&fixed, &length) || length < sizeof(*fixed)) return false;
    if (!VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\ProductName", (void**)&product, &length))
        return false;
    if (!VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\ProductVersion", (void**)&version, &length))
        return false;
    std::printf("version %s %lu.%lu.%lu.%lu %s", version, (unsigned long)HIWORD(fixed->dwFileVersionMS),
                (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
                (unsigned long)LOWORD(fixed->dwFileVersionLS), product);
    return true;
}

// The run level, the number of Windows versions named and the DPI setting of the manifest
// the program starts with (resource 1); false when it is missing or malformed.
static bool PrintManifest(const char* path) {
    ACTCTXA request = {};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path;
    request.lpResourceName = MAKEINTRESOURCEA(1);
    HANDLE context = CreateActCtxA(&request);
    if (context == INVALID_HANDLE_VALUE) return false;

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
    SIZE_T written = 0;
    bool ok = QueryActCtxW(0, context, NULL, RunlevelInformationInActivationContext, &level, sizeof(level),
                           &written);
    DWORD systems[1 + 8 * sizeof(COMPATIBILITY_CONTEXT_ELEMENT) / sizeof(DWORD)] = {};
    ok = ok && QueryActCtxW(0, context, NULL, CompatibilityInformationInActivationContext, systems,
                            sizeof(systems), &written);
    WCHAR dpi[32] = {};
    ok = ok && QueryActCtxSettingsW(0, context, NULL, L"dpiAware", dpi, 32, &written);
    ReleaseActCtx(context);
    if (!ok) return false;
    std::printf(", manifest %s, %lu systems, dpiAware %ls",
                level.RunLevel == ACTCTX_RUN_LEVEL_AS_INVOKER ? "asInvoker" : "other run level",
                (unsigned long)systems[0], dpi);
    return true;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: exe_info EXE\n");
        return 2;
    }
    bool ok = PrintVersion(argv[1]);
    if (!ok) std::printf("no version information");
    if (!PrintManifest(argv[1])) {
        std::printf(", no manifest");
        ok = false;
    }
    std::printf("\n");
    return ok ? 0 : 1;
}
