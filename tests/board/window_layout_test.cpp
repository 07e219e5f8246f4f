#include "board/window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "board/frm_tervalo.h"

namespace tervalo {
namespace {

TEST(WindowLayoutTest, TheWindowIsNeverNarrowerThanTheMinimum) {
  EXPECT_EQ(frmTervalo::ApplyMinimumWidth(12939), 12940);
  EXPECT_EQ(frmTervalo::ApplyMinimumWidth(20000), 20000);
  EXPECT_EQ(ArrangeMechanicGrids(12940, 10).page_size, 4) << "FitColumns at the minimum width";
}

TEST(WindowLayoutTest, PagesTheMechanicGridsWhenTheyDoNotFit) {
  const MechanicLayout ten = ArrangeMechanicGrids(12940, 10);
  EXPECT_TRUE(ten.scroll_visible);
  EXPECT_EQ(ten.scroll_max, 7);
  EXPECT_EQ(ten.lefts[3], 10320);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(ten.visible[static_cast<size_t>(n)], n < 4) << n;
  EXPECT_EQ(ten.exit_left, 7520);
  EXPECT_EQ(ten.scroll_left, 7160);

  const MechanicLayout three = ArrangeMechanicGrids(24000, 3);
  EXPECT_EQ(three.page_size, 3);
  EXPECT_FALSE(three.scroll_visible);

  const MechanicLayout none = ArrangeMechanicGrids(24000, 0);
  EXPECT_EQ(none.page_size, 0);
  EXPECT_FALSE(none.scroll_visible);
}

// The unassigned grid widened by the user: the mechanic columns start that much further right
// and fewer fit on a page; the buttons stay where the width puts them. The widening never takes
// the room of the last mechanic column.
TEST(WindowLayoutTest, AWiderUnassignedGridMovesTheMechanicColumnsRight) {
  const MechanicLayout wide = ArrangeMechanicGrids(20490, 10, 3000);  // 1366 px at 96 dpi
  EXPECT_EQ(wide.page_size, 5) << "7 columns fit without the widening";
  EXPECT_EQ(wide.lefts[0], 6120);
  EXPECT_EQ(wide.lefts[4], 15720);
  EXPECT_FALSE(wide.visible[5]);
  EXPECT_EQ(wide.scroll_max, 6);
  EXPECT_EQ(wide.exit_left, ArrangeMechanicGrids(20490, 10).exit_left);

  const struct {
    int width, asked, given;
  } clamps[] = {{12940, -500, 0}, {12940, 0, 0}, {12940, 7300, 7300}, {12940, 9000, 7300}, {20490, 9000, 9000},
                {20490, 20000, 14850}};
  for (const auto& c : clamps) {
    EXPECT_EQ(ClampUnassignedExtra(c.width, c.asked), c.given) << c.width << " " << c.asked;
    EXPECT_GE(ArrangeMechanicGrids(c.width, 10, c.asked).page_size, 1) << c.width << " " << c.asked;
  }
}

TEST(WindowLayoutTest, GridsBeyondTheSixthStartOnTheSixthsPlace) {
  EXPECT_EQ(StartupMechanicLeft(0), 3120);
  EXPECT_EQ(StartupMechanicLeft(5), 15120);
  EXPECT_EQ(StartupMechanicLeft(6), 15120);
  EXPECT_EQ(StartupMechanicLeft(7), 15120) << "the 8th mechanic";
}

TEST(WindowLayoutTest, ScrollingShowsAPageOfGridsFromTheFirstPlace) {
  const auto shown = PageMechanicGrids(4, 7, 10, 3120, 2295);
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown.front().index, 3);
  EXPECT_EQ(shown.front().left, 3120);
  EXPECT_EQ(shown.back().index, 9);
  EXPECT_EQ(shown.back().left, 17520);
}

TEST(WindowLayoutTest, ExitFollowsTheMiddleOfTheWindow) {
  // Widths in twips: the minimum and 1366, 1600 and 1920 pixels at 96 dpi.
  const std::pair<int, int> exit_lefts[] = {{12940, 7520}, {20490, 11295}, {24000, 13050}, {28800, 15450}};
  for (const auto& [width, exit_left] : exit_lefts) {
    EXPECT_EQ(ArrangeMechanicGrids(width, 10).exit_left, exit_left) << "width " << width;
  }
}

TEST(WindowLayoutTest, UpdateStandsLeftOfExitOnOneRowAtEveryWidth) {
  // Widths in twips: the minimum, common screen widths at 96 dpi (1366, 1440, 1600, 1920 pixels,
  // where the buttons used to change places), a wide screen and every width in between.
  std::vector<int> widths{12940, 20490, 21600, 24000, 28800, 38400, 60000};
  for (int width = 12940; width <= 40000; width += 7) widths.push_back(width);
  std::sort(widths.begin(), widths.end());
  int exit_before = 0;
  for (int width : widths) {
    const MechanicLayout layout = ArrangeMechanicGrids(width, 10);
    SCOPED_TRACE("width " + std::to_string(width));
    EXPECT_GE(layout.exit_left, exit_before) << "EXIT moves right as the window widens";
    exit_before = layout.exit_left;
    EXPECT_EQ(layout.update_left + design::kBtnUpdate.width + kButtonGap, layout.exit_left);
    EXPECT_EQ(layout.buttons_top, design::kBtnExit.top);
    EXPECT_LE(layout.exit_left + design::kBtnExit.width, width - kRightMargin);
    EXPECT_GE(layout.update_left, design::kChkHide.left + design::kChkHide.width);
  }
}

// A window restored from filling the screen stays on the screen with room for its frame and title
// bar on every side, centred, and still large: on a full-HD screen, a 1366x768 laptop under a
// panel, and a second screen right of the first.
TEST(WindowLayoutTest, ARestoredWindowLeavesRoomForItsFrameOnEveryScreen) {
  const ScreenRect screens[] = {{0, 0, 1920, 1080}, {0, 32, 1366, 736}, {1920, 0, 1280, 1024}};
  for (const ScreenRect& available : screens) {
    SCOPED_TRACE(std::to_string(available.width) + "x" + std::to_string(available.height) + " at " +
                 std::to_string(available.left) + "," + std::to_string(available.top));
    const ScreenRect restored = RestoredWindowArea(available);
    const int left_room = restored.left - available.left;
    const int right_room = available.left + available.width - (restored.left + restored.width);
    const int top_room = restored.top - available.top;
    const int bottom_room = available.top + available.height - (restored.top + restored.height);
    // A title bar is some 30 pixels high; a frame a few pixels wide.
    EXPECT_GE(top_room, 30);
    EXPECT_GE(std::min({left_room, right_room, bottom_room}), 10);
    EXPECT_LE(std::abs(left_room - right_room), 1) << "centred";
    EXPECT_LE(std::abs(top_room - bottom_room), 1) << "centred";
    EXPECT_GE(restored.width * 4, available.width * 3) << "still most of the screen";
    EXPECT_GE(restored.height * 4, available.height * 3);
    EXPECT_TRUE(LeavesRoomForFrame(restored, available));
    EXPECT_FALSE(LeavesRoomForFrame(available, available)) << "a place kept from a window that filled the screen";
  }
}

}  // namespace
}  // namespace tervalo
