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

}  // namespace
