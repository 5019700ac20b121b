/*
 * Resets the substitute server and its observation hooks around each test, and gives tests helpers
 * that create pixmaps and GCs and report a refusal as a test failure.
 */
#include "server_fixture.h"

namespace em8::test {

namespace {

// Runs before each server reset, so the reset itself is neither journalled nor hit by an armed
// fault, and no callback from a finished test stays installed.
void quietObservation() {
    observe::journal().enable(false);
    observe::journal().clear();
    observe::journal().onRecord = nullptr;
    observe::faults().disarmAll();
}

}  // namespace

void ServerFixture::SetUp() {
    quietObservation();
    server::ResetServer();
    screen = server::AddScreen(screenConfig());
    ASSERT_NE(screen, nullptr);
}

void ServerFixture::TearDown() {
    quietObservation();
    server::ResetServer();
    screen = nullptr;
}

PixmapPtr ServerFixture::makePixmap(int width, int height, int depth) {
    PixmapPtr p = server::CreatePixmap(screen, width, height, depth);
    EXPECT_NE(p, nullptr) << width << "x" << height << " depth " << depth;
    return p;
}

GCPtr ServerFixture::makeGC(DrawablePtr pDraw, uint32_t mask, const server::GCValues &values) {
    GCPtr gc = server::CreateGC(pDraw ? pDraw : rootDrawable(), mask, values);
    EXPECT_NE(gc, nullptr);
    return gc;
}

void ServerFixture::startJournal() {
    observe::journal().clear();
    observe::journal().enable(true);
}

}  // namespace em8::test
