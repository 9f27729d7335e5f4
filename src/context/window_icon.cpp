// The icon is drawn here at compile time: a violet rounded square with a white "Б", each pixel
// sampled 4 by 4 times so that the curves are smoothed.

#include "context/window_icon.hpp"

namespace brivelta::context {
namespace {

using Pixels = std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4>;

// Returns v held to [lo, hi]; callers always pass lo no greater than hi.
constexpr double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Inside the rectangle [x0,x1]×[y0,y1] with corners rounded by radius r.
constexpr bool in_rounded_rect(double px, double py, double x0, double y0, double x1, double y1, double r) {
    // dx and dy are zero inside the straight band between the corner centres and otherwise the
    // distance past the nearest corner centre, so only corners test against the radius; for
    // example, point (1,1) of the background clamps to (8,8), giving 49 + 49 > 49, so it lies
    // outside.
    double dx = px - clamp(px, x0 + r, x1 - r);
    double dy = py - clamp(py, y0 + r, y1 - r);
    return dx * dx + dy * dy <= r * r;
}

// One-pixel margin on every side of the 32-pixel icon, corners of radius 7.
constexpr bool in_background(double x, double y) { return in_rounded_rect(x, y, 1, 1, 31, 31, 7); }

// The union of a top bar, a stem and a bowl; the bowl is an outer rounded rectangle minus an inner
// one, which leaves its hole.
constexpr bool in_glyph(double x, double y) {
    bool top_bar = in_rounded_rect(x, y, 10, 7, 22.5, 10, 0.5);
    bool stem = in_rounded_rect(x, y, 10, 7, 13, 25, 0.5);
    bool bowl = in_rounded_rect(x, y, 10, 14, 23, 25, 4.5) && !in_rounded_rect(x, y, 13, 17, 20, 22, 1.5);
    return top_bar || stem || bowl;
}

// Linear blend rounded to nearest by adding 0.5 before truncation; share stays within 0 to 1, so
// the result stays within 0 to 255, e.g. mix(0, 255, 0.5) gives 128.
constexpr std::uint8_t mix(double from, double to, double share) {
    return static_cast<std::uint8_t>(from + (to - from) * share + 0.5);
}

constexpr Pixels draw_icon() {
    constexpr int samples = 4;
    constexpr double violet[3] = {0x7C, 0x3A, 0xED};
    Pixels pixels{};
    for (std::uint32_t row = 0; row < kWindowIconSize; ++row) {
        for (std::uint32_t column = 0; column < kWindowIconSize; ++column) {
            int background = 0;
            int glyph = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Sample offsets 0.125, 0.375, 0.625 and 0.875 within the pixel, a 4 by 4
                    // grid.
                    double x = column + (sx + 0.5) / samples;
                    double y = row + (sy + 0.5) / samples;
                    if (in_background(x, y)) {
                        ++background;
                        // Glyph samples count only where the background covers, so glyph never
                        // exceeds background and the white share stays at most 1.
                        if (in_glyph(x, y)) ++glyph;
                    }
                }
            }
            std::size_t at = (row * kWindowIconSize + column) * 4;
            double white_share = background == 0 ? 0.0 : static_cast<double>(glyph) / background;
            for (int channel = 0; channel < 3; ++channel) {
                // Colour is not premultiplied: it is the colour of the covered part alone, and a
                // pixel no sample covers gets zero colour.
                pixels[at + channel] = background == 0 ? 0 : mix(violet[channel], 255, white_share);
            }
            // Alpha is the covered fraction, e.g. 12 of 16 samples gives 0.75 × 255 + 0.5 =
            // 191.75, stored as 191.
            pixels[at + 3] = mix(0, 255, static_cast<double>(background) / (samples * samples));
        }
    }
    return pixels;
}

}  // namespace

// Being constexpr forces draw_icon() to run during compilation; the externally declared array
// below is then initialised from the finished pixels.
constexpr Pixels kDrawnIcon = draw_icon();
const Pixels kDefaultWindowIconRgba = kDrawnIcon;

// The image borrows a span over the static array, so it stays valid for the whole process.
platform::Image default_window_icon() {
    return platform::Image{std::span<const std::uint8_t>(kDefaultWindowIconRgba), kWindowIconSize, kWindowIconSize};
}

}  // namespace brivelta::context
