// The palette object: entries kept both as given and as 0x00RRGGBB for presenting.
#include "palette.h"

namespace tublo::ddraw {

// Keeps a palette in two parallel arrays, the caller's entries for GetEntries and packed colours
// for table(). Construction goes through SetEntries, so both arrays and the table's identity are
// filled by the same code that later changes them.
Palette::Palette(const PALETTEENTRY* entries) { SetEntries(0, 0, 256, const_cast<LPPALETTEENTRY>(entries)); }

HRESULT Palette::QueryInterface(REFIID, LPVOID* ppvObj) {
    if (!ppvObj) return E_POINTER;
    *ppvObj = nullptr;
    return E_NOINTERFACE;
}

ULONG Palette::AddRef() { return ++refs_; }

ULONG Palette::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT Palette::GetEntries(DWORD, DWORD dwBase, DWORD dwNumEntries, LPPALETTEENTRY lpEntries) {
    // The start is checked first because 256 - dwBase would wrap for a larger one. Subtracting
    // also avoids overflow in a sum: from 250, six entries pass and seven fail.
    if (!lpEntries || dwBase >= 256 || dwNumEntries > 256 - dwBase) return DDERR_INVALIDPARAMS;
    for (DWORD i = 0; i < dwNumEntries; ++i) lpEntries[i] = entries_[dwBase + i];
    return DD_OK;
}

HRESULT Palette::SetEntries(DWORD, DWORD dwStartingEntry, DWORD dwCount, LPPALETTEENTRY lpEntries) {
    if (!lpEntries || dwStartingEntry >= 256 || dwCount > 256 - dwStartingEntry) return DDERR_INVALIDPARAMS;
    for (DWORD i = 0; i < dwCount; ++i) {
        const PALETTEENTRY& e = lpEntries[i];
        entries_[dwStartingEntry + i] = e;
        // Red 255, green 128, blue 0 packs to 0x00FF8000; peFlags stays only in entries_.
        colors_[dwStartingEntry + i] = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    // A fresh identity tells holders of an earlier table that its colours may have changed.
    table_id_ = pixels::new_color_table_id();
    return DD_OK;
}

}  // namespace tublo::ddraw
