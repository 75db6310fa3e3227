#include "game/menus/horse_types.hpp"

namespace game {

namespace {

constexpr engine::Color Rgb(int r, int g, int b) { return engine::Color::FromBytes(r, g, b); }

// One scheme per catalogue horse: coats of clearly different lightness and hue, each with silks of
// its own colour, so that no two horses look alike on the track.
constexpr HorseTypes::Scheme kSchemes[HorseTypes::Count] = {
    {"bay", Rgb(133, 77, 40), Rgb(220, 40, 40)},          // red silks
    {"chestnut", Rgb(186, 98, 42), Rgb(30, 90, 210)},     // blue
    {"black", Rgb(35, 32, 30), Rgb(250, 210, 30)},        // yellow
    {"grey", Rgb(165, 165, 160), Rgb(20, 140, 60)},       // green
    {"palomino", Rgb(222, 180, 100), Rgb(120, 40, 160)},  // purple
    {"dun", Rgb(160, 130, 90), Rgb(250, 130, 20)},        // orange
    {"white", Rgb(240, 238, 230), Rgb(200, 20, 120)},     // magenta
    {"dark bay", Rgb(80, 45, 28), Rgb(20, 190, 200)},     // cyan
    {"dapple", Rgb(120, 120, 128), Rgb(245, 245, 245)},   // white
    {"golden", Rgb(200, 150, 30), Rgb(20, 20, 20)},       // black
};

}  // namespace

float HorseTypes::SpeedVariation(int32_t type) {
  switch (Bound(type)) {
    case 3:
    case 4: return 10.5f;
    case 5:
    case 6: return 10.8f;
    case 7: return 11.2f;
    case 8: return 11.6f;
    case 9: return 12.0f;
    default: return 10.0f;  // 0, 1 and 2
  }
}

const HorseTypes::Scheme& HorseTypes::SchemeOf(int32_t type) { return kSchemes[Bound(type)]; }

}  // namespace game
