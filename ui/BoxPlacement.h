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

// The frame a window system draws around a window's client area, in pixels.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where a window goes and how large its client area is.
struct WindowPlace {
    int frameLeft = 0;  // top-left corner of the frame, on the screen
    int frameTop = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

// A window that wants a client area of wantedWidth x wantedHeight on the available `screen`
// area, with `frame` around it: it keeps the wanted size where the frame then fits,
// otherwise takes the largest size that does (each side on its own), and is centred on the
// area with its frame wholly inside it. A frame wider or taller than the area itself leaves
// no room: the client size is then 1 pixel and the frame starts at the area's corner.
WindowPlace FitWindowOnScreen(int wantedWidth, int wantedHeight, const FrameMargins& frame,
                              const ScreenArea& screen);
