#pragma once

// A screen 812 points or taller has a sensor housing at the top: the lock screens set what sits
// at their top (the notice, the pattern grid) 34 points lower there.
namespace TallScreen {

inline constexpr double minimumHeight = 812;
inline constexpr double offset = 34;

constexpr double offsetFor(double screenHeight) { return screenHeight >= minimumHeight ? offset : 0; }

}
