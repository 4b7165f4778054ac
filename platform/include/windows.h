// The Win32 subset Tublo uses: base types, windows and messages, keyboard, time, message
// boxes, debug output, GDI bitmaps and device contexts, resources and the old _l file calls.
// Declared by us from what the game calls; implemented in platform/src over a host.
// It includes no library header (its types are built from the compiler's own), so a source
// that needs <cstdint>, which the real header never brings, must include it itself.
#pragma once

// ---- Calling conventions and base types -------------------------------------------------
#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
#define FAR
#define NEAR

// An int, not bool: nonzero counts as true, so test against 0 and not for equality with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int DWORD;  // 32 bits on every target we build for (LP64 and ILP32)
typedef int LONG;            // Windows' 32-bit long; a host long may be 64 bits
typedef unsigned int ULONG;
typedef unsigned int UINT;
typedef short SHORT;
typedef char CHAR;
typedef int INT;
typedef __INTPTR_TYPE__ INT_PTR;  // the compiler's intptr_t and uintptr_t
typedef __UINTPTR_TYPE__ UINT_PTR;
typedef __INTPTR_TYPE__ LONG_PTR;
typedef __UINTPTR_TYPE__ ULONG_PTR;
typedef __UINTPTR_TYPE__ DWORD_PTR;
typedef ULONG_PTR SIZE_T;
// Signed on purpose: the failure bit is the sign bit, and SUCCEEDED and FAILED just compare with
// zero.
typedef LONG HRESULT;
typedef DWORD COLORREF;
typedef WORD ATOM;
// As wide as a pointer, like LPARAM and LRESULT, so a message can carry an address on 64-bit
// targets. Storing one in a DWORD or LONG would cut it off.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BYTE* LPBYTE;
typedef int HFILE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
// With nullptr, NULL fits pointers and handles but not integer parameters; pass 0 for those. The
// guard leaves an earlier definition by a library header in force.
#define NULL nullptr
#endif

// Handles are pointers to distinct incomplete types, as with STRICT on Windows.
#define DECLARE_HANDLE(name) \
    struct name##__;         \
    typedef struct name##__* name
typedef void* HANDLE;
// Each handle gets its own struct tag, so passing an HDC where an HWND is wanted fails to compile.
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HPALETTE);
// The same type as HINSTANCE, so the two can be exchanged without a cast.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
// A plain void pointer, so a bitmap or brush handle converts to it by itself, but going back, for
// instance from GetStockObject to an HBRUSH, needs a cast.
typedef void* HGDIOBJ;
typedef void* HGLOBAL;

// ---- COM basics (for the DirectX interfaces) --------------------------------------------
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID* LPGUID;
typedef const IID& REFIID;

// The base of the DirectDraw and DirectSound interfaces. By COM's rules an object handed out
// through an output pointer carries a reference that the receiver gives up with Release. The order
// of the virtual methods fixes the table layout, so callers and implementers must be compiled from
// the same declarations.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObj) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    // Hides deletion from interface users, since an object's lifetime follows its reference count.
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

#define S_OK ((HRESULT)0)
// A success code although it isn't zero: SUCCEEDED(S_FALSE) is true, while a comparison with S_OK
// fails.
#define S_FALSE ((HRESULT)1)
// The literal doesn't fit a signed 32-bit value; the cast to HRESULT turns it negative, which
// FAILED relies on even where long has 64 bits.
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
// Severity goes to bit 31, the facility to bit 16 and up, the code to the low 16 bits. The
// unsigned type keeps the shift into bit 31 well defined; nothing is masked, so a code above
// 0xFFFF would run into the facility.
#define MAKE_HRESULT(sev, fac, code) \
    ((HRESULT)(((unsigned long)(sev) << 31) | ((unsigned long)(fac) << 16) | ((unsigned long)(code))))

// ---- Geometry and messages ---------------------------------------------------------------
typedef struct tagRECT {
    LONG left;
    LONG top;
    // Right and bottom lie just outside the area, so the width is right - left: {0, 0, 640, 480}
    // covers columns 0 to 639.
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

// Windows calls this for each message to a window; messages the program doesn't handle should go
// on to DefWindowProc.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    // The name CreateWindowEx looks the class up by, so registration has to come first and both
    // strings must match.
    LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA, WNDCLASS;

// A resource number rides in the top 64 KiB of the address space, where no string can
// be, so that a string at a small address (wasm puts static data near 1 KiB) is still a
// name. Only MAKEINTRESOURCE makes one; the number is its low word.
#define TUBLO_INTRESOURCE_TAG (~(ULONG_PTR)0xFFFF)
// The WORD cast keeps the low 16 bits. Number 32512 (0x7F00) becomes 0xFFFF7F00 on a 32-bit
// target. The result is a number in pointer form and must not be read as a string.
#define MAKEINTRESOURCEA(i) ((LPSTR)(TUBLO_INTRESOURCE_TAG | (ULONG_PTR)(WORD)(i)))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// True when each bit above the low 16 is set. A null pointer has none of them, so it isn't taken
// for a resource number.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) & TUBLO_INTRESOURCE_TAG) == TUBLO_INTRESOURCE_TAG)

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_MOUSEMOVE 0x0200

// Leaves the message in the queue, so the next call finds it again.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define IDC_ARROW MAKEINTRESOURCEA(32512)
// The same number as IDC_ARROW; whether it means an icon or a cursor depends on the Load function
// it is given to.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// The brush values are indexes for GetStockObject, not handles.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2

// ---- Virtual keys --------------------------------------------------------------------------
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
// '0'-'9' are 0x30-0x39 and 'A'-'Z' are 0x41-0x5A, as their ASCII codes.

// ---- Windows, messages, input, time --------------------------------------------------------
ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
// The window procedure already receives messages such as WM_CREATE before this returns, so it
// can't rely on a global that is set from the result.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam);
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
BOOL WINAPI UpdateWindow(HWND hWnd);
BOOL WINAPI DestroyWindow(HWND hWnd);
BOOL WINAPI IsWindow(HWND hWnd);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Returns at once, with FALSE when nothing is waiting, which lets a game loop draw between
// messages. WM_QUIT arrives here as an ordinary message that the loop must look for.
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Waits until a message comes and returns 0 for WM_QUIT. It can also return -1 on an error, so a
// bare truth test isn't enough.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Call before DispatchMessage: it turns WM_KEYDOWN into a WM_CHAR put in the queue, and leaves the
// message itself as it was.
BOOL WINAPI TranslateMessage(const MSG* lpMsg);
LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
// Queues the message and returns, whereas SendMessageA runs the window procedure and returns its
// result.
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int nExitCode);
int WINAPI GetSystemMetrics(int nIndex);
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
HCURSOR WINAPI SetCursor(HCURSOR hCursor);
HGDIOBJ WINAPI GetStockObject(int i);
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// The top bit is set while the key is down, which makes the SHORT negative; test with & 0x8000, as
// the low bit has another meaning.
SHORT WINAPI GetAsyncKeyState(int vKey);
// Milliseconds in 32 bits, so the count wraps after about 49.7 days. Subtracting as DWORD still
// gives the elapsed time: from 0xFFFFFFFB to 5 is 10.
DWORD WINAPI GetTickCount(void);
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);

// These are macros, so they rename any later identifier with the same spelling, class members
// included. A source that declares its own GetMessage or GetObject gets the A-suffixed name
// wherever this header came first.
#define RegisterClass RegisterClassA
#define CreateWindowEx CreateWindowExA
#define DefWindowProc DefWindowProcA
#define PeekMessage PeekMessageA
#define GetMessage GetMessageA
#define DispatchMessage DispatchMessageA
#define PostMessage PostMessageA
#define SendMessage SendMessageA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define MessageBox MessageBoxA
#define OutputDebugString OutputDebugStringA
#define GetModuleHandle GetModuleHandleA

// The program's entry, called by the layer's main() as the C runtime does on Windows.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// ---- GDI: bitmaps, device contexts, pixels -------------------------------------------------
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes per row with padding; use it instead of the width to step from row to row.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

#pragma pack(push, 2)
// Packing to 2 keeps bfSize at offset 2 and the record at 14 bytes, as stored in a .bmp file.
// Natural alignment would move it to offset 4 and make the record 16 bytes.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // Positive means the rows are stored bottom row first, negative top row first. Each row is
    // padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero stands for the full table of the bit depth, so an 8-bit bitmap then has 256 colours.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// Blue comes first here but red comes first in PALETTEENTRY, so a bitmap's colour table has to be
// copied field by field into a palette.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADFROMFILE 0x00000010
#define LR_CREATEDIBSECTION 0x00002000

#define SRCCOPY ((DWORD)0x00CC0020)
// Can't be mistaken for a colour, because RGB() leaves the top byte zero.
#define CLR_INVALID 0xFFFFFFFF

// Red sits in the lowest byte: RGB(255, 128, 0) is 0xFF | 0x8000 = 0x000080FF. That is not the
// pixel layout of a surface, so don't use it directly as a colour key.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// The name is a file path with LR_LOADFROMFILE and otherwise a resource name or number. A bitmap
// loaded here is released with DeleteObject.
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
// Here c is the size of the caller's record, for instance sizeof(BITMAP) to learn a bitmap's width
// and height.
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
BOOL WINAPI DeleteObject(HGDIOBJ ho);
HDC WINAPI CreateCompatibleDC(HDC hdc);
// Returns the object selected before. Put that one back before deleting the bitmap or the device
// context, since a bitmap should not be deleted while it is selected.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                       int ySrc, int wSrc, int hSrc, DWORD rop);
BOOL WINAPI DeleteDC(HDC hdc);
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);

#define LoadImage LoadImageA
#define GetObject GetObjectA

// ---- Resources ----------------------------------------------------------------------------
#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

// The first of a chain: the HRSRC goes to LoadResource, whose HGLOBAL goes to LockResource for the
// bytes. SizeofResource takes the HRSRC, not the HGLOBAL. Check for null after each step.
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);

#define FindResource FindResourceA

// ---- The old 16-bit style file calls -----------------------------------------------------
#define OF_READ 0x00000000
#define OF_WRITE 0x00000001
#define OF_READWRITE 0x00000002
#define HFILE_ERROR ((HFILE)-1)

HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite);
// The result is unsigned, so HFILE_ERROR shows up as 0xFFFFFFFF and a test for less than zero
// never fires. Fewer bytes than asked for means the file ended.
UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);
HFILE WINAPI _lclose(HFILE hFile);
