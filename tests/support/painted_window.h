// A fixture for the drawing operations: one mapped window away from the
// screen origin, shown with a colormap of distinct colours, a GC validated
// against it, and helpers to read what reached the target.
#pragma once

#include <memory>
#include <vector>

#include "support/module_fixture.h"
// After the fixture: the host headers define None, which gtest also uses.
#include "support/gc_access.h"

namespace em8::test {

class PaintedWindow : public ModuleFixture {
protected:
    static constexpr int kWinX = 100, kWinY = 50, kWinW = 120, kWinH = 80;

    void SetUp() override {
        ModuleFixture::SetUp();
        colours = std::make_unique<HandColormap>(screen(), PseudoColor, 256);
        for (int i = 0; i < 256; ++i)
            colours->setCell(i, uint16_t(i << 8), uint16_t((255 - i) << 8),
                             uint16_t((i ^ 0x5a) << 8));
        win = mappedWindow(kWinX, kWinY, kWinW, kWinH, colours->id());
        ASSERT_NE(win, nullptr);
        gc = server::CreateGC(&win->drawable);
        ASSERT_NE(gc, nullptr);
        server::ValidateGC(&win->drawable, gc);
    }
    void TearDown() override {
        if (gc) server::FreeGC(gc);
        colours.reset();
        ModuleFixture::TearDown();
    }
    DrawablePtr winDraw() const { return &win->drawable; }
    static uint32_t colourOf(int pixel) {
        return targetWord(uint16_t(pixel << 8), uint16_t((255 - pixel) << 8),
                          uint16_t((pixel ^ 0x5a) << 8));
    }
    // Changes components of the fixture's GC and revalidates it.
    void change(uint32_t mask, const server::GCValues &values) {
        ASSERT_TRUE(server::ChangeGC(gc, mask, values));
        server::ValidateGC(winDraw(), gc);
    }
    // Every span the target received through SetSpans or FillSpans, in order.
    static std::vector<observe::Span> targetSpans(std::string_view name) {
        std::vector<observe::Span> out;
        for (const auto &e : journalEntries({name}))
            out.insert(out.end(), e.spans.begin(), e.spans.end());
        return out;
    }
    static std::size_t targetCalls() {
        return journalCount("target.SetSpans") + journalCount("target.FillSpans");
    }
    // The spans of every row of the boxes, top row first, box after box.
    static std::vector<observe::Span> rowsOf(std::initializer_list<BoxRec> boxes) {
        std::vector<observe::Span> out;
        for (const BoxRec &b : boxes)
            for (int y = b.y1; y < b.y2; ++y) out.push_back({b.x1, y, b.x2 - b.x1});
        return out;
    }
    // True when every target pixel of the box shows its frame-buffer pixel
    // in the window's colours.
    ::testing::AssertionResult shownInBox(BoxRec b) const {
        for (int y = b.y1; y < b.y2; ++y)
            for (int x = b.x1; x < b.x2; ++x) {
                const uint32_t want = colourOf(server::FrameBufferPixel(screen(), x, y));
                const uint32_t got = server::TargetPixel(screen(), x, y);
                if (want != got)
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << "): want "
                                                         << std::hex << want << " got " << got;
            }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<HandColormap> colours;
    WindowPtr win = nullptr;
    GCPtr gc = nullptr;
};

}  // namespace em8::test
