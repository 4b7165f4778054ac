// The three sound effects of the sound pack, rendered as raw mono samples at kRate
// (before finishing). Called by tublo-sfx; each call is independent and deterministic.
#pragma once

#include <cstdint>
#include <vector>

namespace sfx {

constexpr uint32_t kRate = 22050;

std::vector<double> render_ow();    // the player's hurt grunt, about 0.3 s
std::vector<double> render_gun();   // pistol shot, about 0.2 s
std::vector<double> render_sgun();  // the heavy gun's boom, about 0.45 s

}  // namespace sfx
