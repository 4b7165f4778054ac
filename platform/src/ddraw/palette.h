// IDirectDrawPalette: 256 entries of an 8-bit display palette. CreatePalette makes one;
// SetPalette on the primary puts it in force for Flip and for GDI's colour matching.
#pragma once
#include <array>
#include <cstdint>

#include <ddraw.h>

#include "pixels/color_table.h"

namespace tublo::ddraw {

class Palette final : public IDirectDrawPalette {
public:
    explicit Palette(const PALETTEENTRY* entries);  // 256 entries

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetEntries(DWORD dwFlags, DWORD dwBase, DWORD dwNumEntries,
                                         LPPALETTEENTRY lpEntries) override;
    HRESULT STDMETHODCALLTYPE SetEntries(DWORD dwFlags, DWORD dwStartingEntry, DWORD dwCount,
                                         LPPALETTEENTRY lpEntries) override;

    // The entries as 0x00RRGGBB, with an identity that changes whenever they do.
    pixels::ColorTable table() const { return pixels::ColorTable{colors_.data(), 256, table_id_}; }

private:
    ~Palette() = default;

    ULONG refs_ = 1;
    std::array<PALETTEENTRY, 256> entries_{};
    std::array<uint32_t, 256> colors_{};
    uint64_t table_id_ = 0;
};

}  // namespace tublo::ddraw
