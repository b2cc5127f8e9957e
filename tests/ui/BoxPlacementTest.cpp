// Where a warning box goes so that the field it is about stays in view. Expected corners
// are worked out by hand from the rule: below the field, else above, else right, else
// left, BoxGap (8) away, centred on the field above and below, moved inside the screen.
#include <gtest/gtest.h>

#include "ui/BoxPlacement.h"

namespace {

bool Overlaps(const ScreenPoint& p, int w, int h, const ScreenArea& a)
{
    return p.x < a.left + a.width && a.left < p.x + w && p.y < a.top + a.height && a.top < p.y + h;
}

TEST(PlaceBoxClearOf, SideByRule)
{
    const ScreenArea desktop{0, 0, 800, 600};
    const struct {
        const char* name;
        ScreenArea field;
        ScreenArea screen;
        ScreenPoint expected;
    } rows[] = {
        // Box 300 x 120. Below: x = 454 + 50 - 150, y = 180 + 24 + 8.
        {"room below", {454, 180, 100, 24}, desktop, {354, 212}},
        // Below would end at 712 > 600 and, moved up, cover the field: above, y = 560 - 8 - 120.
        {"near the bottom: above", {454, 560, 100, 24}, desktop, {354, 432}},
        // Centred x = 600 would end at 900: moved to 800 - 300.
        {"near the right edge: moved inside", {700, 100, 100, 24}, desktop, {500, 132}},
        // A screen 150 high: below and above cover the field; right, x = 200 + 8, y moved to 150 - 120.
        {"short screen: right", {100, 60, 100, 24}, {0, 0, 800, 150}, {208, 30}},
        // Right would be moved back over the field: left, x = 600 - 8 - 300.
        {"short screen, field at the right: left", {600, 60, 100, 24}, {0, 0, 800, 150}, {292, 30}},
        // Every side covers the field; right and left cover 290 x 24, below and above all
        // of it (300 x 24): the first of the least, right at x = 320 - 300, y = 130 - 120.
        {"no side has room: least covered", {10, 50, 300, 24}, {0, 0, 320, 130}, {20, 10}},
        // Nothing fits: the screen's top-left corner.
        {"box larger than the screen", {10, 10, 100, 24}, {0, 0, 200, 100}, {0, 0}},
        // A second screen to the right of the first: x moved to its left edge 1920, above the field.
        {"second screen", {1930, 1000, 100, 20}, {1920, 0, 1280, 1024}, {1920, 872}},
    };
    for (const auto& row : rows) {
        const ScreenPoint p = PlaceBoxClearOf(300, 120, row.field, row.screen);
        EXPECT_EQ(p.x, row.expected.x) << row.name;
        EXPECT_EQ(p.y, row.expected.y) << row.name;
    }
}

// Wherever a field stands on a desktop of 800 x 600, a box of 300 x 120 fits on the screen
// without covering it.
TEST(PlaceBoxClearOf, AnyFieldOnTheDesktopStaysInView)
{
    const ScreenArea desktop{0, 0, 800, 600};
    for (int left = 0; left + 100 <= 800; left += 25) {
        for (int top = 0; top + 24 <= 600; top += 16) {
            const ScreenArea field{left, top, 100, 24};
            const ScreenPoint p = PlaceBoxClearOf(300, 120, field, desktop);
            ASSERT_FALSE(Overlaps(p, 300, 120, field)) << left << ", " << top;
            ASSERT_GE(p.x, 0);
            ASSERT_GE(p.y, 0);
            ASSERT_LE(p.x + 300, 800);
            ASSERT_LE(p.y + 120, 600);
        }
    }
}

// Where a window goes on its screen and how large its client area is. Expected values are
// worked out by hand from the rule: the wanted size where it fits with the frame, else the
// room left by the frame; the frame centred (halves rounded down) and kept inside.
TEST(FitWindowOnScreen, SizeAndPlaceByRule)
{
    const FrameMargins openbox{1, 20, 1, 1};     // borders and title bar as openbox draws them
    const FrameMargins openboxAt2{1, 10, 1, 1};  // the same in logical pixels at scale 2
    const struct {
        const char* name;
        int wantedWidth, wantedHeight;
        FrameMargins frame;
        ScreenArea screen;
        WindowPlace expected;
    } rows[] = {
        // Outer 602 x 455: left (1024 - 602) / 2, top (768 - 455) / 2.
        {"worksheet, 1024x768, fits", 600, 434, openbox, {0, 0, 1024, 768}, {211, 156, 600, 434}},
        // 1280x1024 at scale 2 is 640 x 512: 640 - 2 wide, 512 - 11 high, frame at the corner.
        {"viewer, 640x512, both sides cut", 792, 573, openboxAt2, {0, 0, 640, 512}, {0, 0, 638, 501}},
        // 1920x1080 at scale 2 is 960 x 540: the width fits, the height is cut to 540 - 11;
        // outer 794 wide, left (960 - 794) / 2.
        {"viewer, 960x540, height cut", 792, 573, openboxAt2, {0, 0, 960, 540}, {83, 0, 792, 529}},
        // No frame known: the client area alone is centred.
        {"no frame", 600, 434, {}, {0, 0, 800, 600}, {100, 83, 600, 434}},
        // A second screen right of the first: 1920 + (1280 - 600) / 2, (1024 - 434) / 2.
        {"second screen", 600, 434, {}, {1920, 0, 1280, 1024}, {2260, 295, 600, 434}},
        // A frame larger than the screen leaves one pixel, the frame at the corner.
        {"frame larger than the screen", 600, 434, {5, 20, 5, 5}, {0, 0, 10, 10}, {0, 0, 1, 1}},
    };
    for (const auto& row : rows) {
        const WindowPlace p = FitWindowOnScreen(row.wantedWidth, row.wantedHeight, row.frame, row.screen);
        EXPECT_EQ(p.frameLeft, row.expected.frameLeft) << row.name;
        EXPECT_EQ(p.frameTop, row.expected.frameTop) << row.name;
        EXPECT_EQ(p.clientWidth, row.expected.clientWidth) << row.name;
        EXPECT_EQ(p.clientHeight, row.expected.clientHeight) << row.name;
    }
}

// Any wanted size on screens from 320x240 up: the frame lies wholly on the screen, the client
// area never exceeds the wanted size, and it keeps the wanted size exactly where that fits.
TEST(FitWindowOnScreen, FrameAlwaysOnScreen)
{
    const FrameMargins frame{3, 24, 3, 3};
    for (int sw = 320; sw <= 1920; sw += 160) {
        for (int sh = 240; sh <= 1200; sh += 120) {
            const ScreenArea screen{-100, 50, sw, sh};  // an area that does not start at 0, 0
            for (int ww = 100; ww <= 2000; ww += 190) {
                for (int wh = 100; wh <= 1400; wh += 130) {
                    const WindowPlace p = FitWindowOnScreen(ww, wh, frame, screen);
                    const int outerW = p.clientWidth + 6, outerH = p.clientHeight + 27;
                    ASSERT_GE(p.frameLeft, screen.left) << sw << "x" << sh << " " << ww << "x" << wh;
                    ASSERT_GE(p.frameTop, screen.top) << sw << "x" << sh << " " << ww << "x" << wh;
                    ASSERT_LE(p.frameLeft + outerW, screen.left + sw) << sw << "x" << sh << " " << ww << "x" << wh;
                    ASSERT_LE(p.frameTop + outerH, screen.top + sh) << sw << "x" << sh << " " << ww << "x" << wh;
                    ASSERT_LE(p.clientWidth, ww);
                    ASSERT_LE(p.clientHeight, wh);
                    ASSERT_EQ(p.clientWidth == ww, ww + 6 <= sw);
                    ASSERT_EQ(p.clientHeight == wh, wh + 27 <= sh);
                }
            }
        }
    }
}

}  // namespace
