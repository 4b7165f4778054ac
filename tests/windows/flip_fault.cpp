// A helper of scripts/windows-check.sh and the smallest program that shows a fault of Wine's
// DirectDraw: a 640x480 full-screen mode at DEPTH bits, a primary surface with one back
// buffer flipped FLIPS times, and halfway the address space taken where the present path's
// buffer lay (argument "reserve": a reservation of its size; a MIDI file: the MCI sequencer
// opened on it, as the game does). Prints "flipped N", exit 0; or "fault ...", exit 3.
#include <windows.h>
#include <ddraw.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static LONG WINAPI ReportFault(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    std::printf("fault %08lx", (unsigned long)r->ExceptionCode);
    if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2)
        std::printf(" %s %p", r->ExceptionInformation[0] ? "writing" : "reading",
                    (void*)r->ExceptionInformation[1]);
    std::printf("\n");
    std::fflush(stdout);
    ExitProcess(3);
}

static void Fail(const char* what, HRESULT hr) {
    std::printf("%s failed: %08lx\n", what, (unsigned long)hr);
    std::fflush(stdout);
    ExitProcess(2);
}

// What happens between two flips halfway: nothing, a reservation, or the sequencer playing.
static void TakeAddressSpace(const char* how, DWORD depth) {
    if (how == NULL) return;
    if (std::strcmp(how, "reserve") == 0) {
        void* at = VirtualAlloc(NULL, 640 * 480 * (depth / 8), MEM_RESERVE, PAGE_NOACCESS);
        std::printf("reserved %p\n", at);
        return;
    }
    char command[MAX_PATH + 64];
    std::snprintf(command, sizeof command, "open \"%s\" type sequencer alias tune", how);
    MCIERROR e = mciSendStringA(command, NULL, 0, NULL);
    if (e == 0) e = mciSendStringA("play tune from 0", NULL, 0, NULL);
    if (e != 0) std::printf("the sequencer refused: %lu\n", (unsigned long)e);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: flip_fault DEPTH FLIPS [reserve | MIDI-FILE]\n");
        return 2;
    }
    const DWORD depth = (DWORD)std::atoi(argv[1]);
    const int flips = std::atoi(argv[2]);
    SetUnhandledExceptionFilter(ReportFault);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "FLIPFAULT";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "flip_fault", WS_POPUP, 0, 0, 640, 480, NULL, NULL,
                                wc.hInstance, NULL);
    ShowWindow(hwnd, SW_SHOW);

    LPDIRECTDRAW dd = NULL;
    HRESULT hr = DirectDrawCreate(NULL, &dd, NULL);
    if (hr != DD_OK) Fail("DirectDrawCreate", hr);
    if ((hr = dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) != DD_OK)
        Fail("SetCooperativeLevel", hr);
    if ((hr = dd->SetDisplayMode(640, 480, depth)) != DD_OK) Fail("SetDisplayMode", hr);
    DDSURFACEDESC ddsd = {};
    ddsd.dwSize = sizeof(ddsd);
    ddsd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    ddsd.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE primary = NULL;
    if ((hr = dd->CreateSurface(&ddsd, &primary, NULL)) != DD_OK) Fail("CreateSurface", hr);

    int done = 0;
    MSG msg;
    while (done < flips) {
        if (done == flips / 2) TakeAddressSpace(argc > 3 ? argv[3] : NULL, depth);
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        hr = primary->Flip(NULL, DDFLIP_WAIT);
        if (hr == DDERR_SURFACELOST)
            primary->Restore();
        else if (hr != DD_OK)
            Fail("Flip", hr);
        done++;
    }
    primary->Release();
    dd->Release();
    std::printf("flipped %d\n", done);
    return 0;
}
