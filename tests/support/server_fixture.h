// A test fixture on the substitute server: each test starts from a freshly
// reset server with one screen, the journal off and empty, and no fault
// armed; the same is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "server/observe/journal.h"
#include "server/server.h"

namespace em8::test {

class ServerFixture : public ::testing::Test {
protected:
    // Override to choose the first screen's geometry.
    virtual server::ScreenConfig screenConfig() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    // Zeroed pixmap on the fixture's screen; fails the test when refused.
    PixmapPtr makePixmap(int width, int height, int depth = 8);
    // GC for the drawable (the screen's root window when null).
    GCPtr makeGC(DrawablePtr pDraw = nullptr, uint32_t mask = 0,
                 const server::GCValues &values = {});
    DrawablePtr rootDrawable() const { return &screen->root->drawable; }

    // Turns the journal on from an empty start.
    static void startJournal();
    static observe::Journal &journal() { return observe::journal(); }
    static observe::Faults &faults() { return observe::faults(); }

    ScreenPtr screen = nullptr;
};

}  // namespace em8::test
