#pragma once
// Where a box goes so that it leaves one area of the screen in view, for example the
// field a warning is about. Plain arithmetic on screen rectangles; no Qt.
#include "ui/Dialogs.h"

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// Gap between the area and the box, in pixels.
inline constexpr int BoxGap = 8;

// Top-left corner for a box of boxWidth x boxHeight (its frame included) within `screen`:
// below the area, else above it, else to its right, else to its left, each time BoxGap
// away from it and moved inside the screen as far as it has to. The first of these that
// leaves the whole area in view is taken; when none does (a screen too small), the one
// that covers the least of it. A box larger than the screen starts at the screen's
// top-left corner.
ScreenPoint PlaceBoxClearOf(int boxWidth, int boxHeight, const ScreenArea& keepClear, const ScreenArea& screen);
