// The public header in a C++ program that includes GoogleTest after it (and
// GoogleMock, whose matchers are named like host constants): it compiles at
// pedantic warnings and leaves the records usable.
#include "em8to24.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <type_traits>

namespace {

TEST(PublicHeader, LeavesTestingNamesAlone) {
    EXPECT_THAT(EM8TO24_MAXSCREENS, testing::Eq(16));
    ScreenRec screen{};
    screen.myNum = EM8TO24_MAXSCREENS - 1;
    EXPECT_EQ(screen.myNum, 15);
    static_assert(std::is_same_v<decltype(&em8to24CreateGC), decltype(ScreenRec::CreateGC)>);
    static_assert(std::is_same_v<decltype(em8to24GCPrivRec::FillSpans), FillSpansProc>);
    static_assert(std::is_same_v<decltype(&em8to24ValidateGC), decltype(GCFuncs::ValidateGC)>);
}

}  // namespace
