/*
 * Computes screen positions with integer arithmetic alone and keeps no state between calls. Both
 * public functions work out an ideal corner, then pass each axis through Inside to pull it back
 * onto the screen. PlaceBoxClearOf afterwards measures with Overlap what the box still hides,
 * while FitWindowOnScreen shrinks the size before it centres.
 */
#include "ui/BoxPlacement.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Moves [start, start + length) inside [low, high); a span longer than the room starts at low.
int Inside(int start, int length, int low, int high)
{
    // The max comes last so that low wins: start 50, length 120 in 0 to 100 gives min(50, -20),
    // then 0.
    return std::max(low, std::min(start, high - length));
}

std::int64_t Overlap(int x, int y, int width, int height, const ScreenArea& area)
{
    const std::int64_t w = std::min(x + width, area.left + area.width) - std::max(x, area.left);
    const std::int64_t h = std::min(y + height, area.top + area.height) - std::max(y, area.top);
    // Both spans must be positive, as two negative gaps would multiply to a positive area;
    // touching edges count as 0.
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

ScreenPoint PlaceBoxClearOf(int boxWidth, int boxHeight, const ScreenArea& keepClear, const ScreenArea& screen)
{
    const int areaRight = keepClear.left + keepClear.width;
    const int areaBottom = keepClear.top + keepClear.height;
    const int centredX = keepClear.left + keepClear.width / 2 - boxWidth / 2;
    // Below and above: centred on the area; right and left: level with its top.
    const std::array<ScreenPoint, 4> sides = {{
        {centredX, areaBottom + BoxGap},
        {centredX, keepClear.top - BoxGap - boxHeight},
        {areaRight + BoxGap, keepClear.top},
        {keepClear.left - BoxGap - boxWidth, keepClear.top},
    }};
    ScreenPoint best{};
    std::int64_t bestOverlap = -1;
    for (const ScreenPoint& side : sides) {
        // Moving the box inside can push it back over the area, so the overlap is measured on p,
        // not side.
        const ScreenPoint p{Inside(side.x, boxWidth, screen.left, screen.left + screen.width),
                            Inside(side.y, boxHeight, screen.top, screen.top + screen.height)};
        const std::int64_t covered = Overlap(p.x, p.y, boxWidth, boxHeight, keepClear);
        if (covered == 0)
            return p;
        // On a tie the earlier side stays.
        if (bestOverlap < 0 || covered < bestOverlap) {
            best = p;
            bestOverlap = covered;
        }
    }
    return best;
}

WindowPlace FitWindowOnScreen(int wantedWidth, int wantedHeight, const FrameMargins& frame,
                              const ScreenArea& screen)
{
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    WindowPlace place;
    // Wanted 1000 on a screen 800 wide with 16 of frame gives 784.
    place.clientWidth = std::max(1, std::min(wantedWidth, screen.width - frameWidth));
    place.clientHeight = std::max(1, std::min(wantedHeight, screen.height - frameHeight));
    const int outerWidth = place.clientWidth + frameWidth;
    const int outerHeight = place.clientHeight + frameHeight;
    place.frameLeft = Inside(screen.left + (screen.width - outerWidth) / 2, outerWidth, screen.left,
                             screen.left + screen.width);
    place.frameTop = Inside(screen.top + (screen.height - outerHeight) / 2, outerHeight, screen.top,
                            screen.top + screen.height);
    return place;
}
