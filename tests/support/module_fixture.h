// A test fixture with screens of the substitute server wired to the module
// as a host would wire it, and helpers for reading the journal.
//
// Module state is process-wide: every test starts with a fresh server
// generation, the module's exported table marks cleared (pLastMap null,
// lastDrawableSerial 0, deferral counters 0), the journal off and empty and
// every fault switch disarmed.  Other module state (the translate buffer,
// the private index) carries over between the tests of one program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "em8to24.h"
#include "observe/journal.h"
#include "server/server.h"
#include "support/target_word.h"
#include "tools/host_wiring.h"

namespace em8::test {

// Records host calls from construction to destruction (or stop()).
class JournalScope {
public:
    JournalScope();
    ~JournalScope();
    JournalScope(const JournalScope &) = delete;
    JournalScope &operator=(const JournalScope &) = delete;
    void stop();

private:
    bool active_ = true;
};

// Entries with one of the given names, in order.
std::vector<observe::Entry> journalEntries(std::initializer_list<std::string_view> names);
// Names of all entries, in order, keeping only the given ones (all when empty).
std::vector<std::string> journalNames(std::initializer_list<std::string_view> keep = {});
std::size_t journalCount(std::string_view name);

inline std::intptr_t asArg(const void *p) { return reinterpret_cast<std::intptr_t>(p); }

// A region of boxes (screen coordinates) kept in a form the module reads:
// data null for one box when single is set, else a data block of the boxes.
class BoxList {
public:
    explicit BoxList(std::vector<BoxRec> boxes, bool single = false);
    RegionPtr region() { return &region_; }

private:
    std::vector<long> storage_;  // RegDataRec header followed by the boxes
    RegionRec region_{};
};

// A colormap built by hand, with exactly the cells a test gives it, and
// registered as RT_COLORMAP so that windows can name it.  Each cell array
// has max(entries, 256) cells, all zero to start with.
class HandColormap {
public:
    HandColormap(ScreenPtr pScreen, int c_class, int entries);
    ~HandColormap();
    HandColormap(const HandColormap &) = delete;
    HandColormap &operator=(const HandColormap &) = delete;

    ColormapPtr map() { return &map_; }
    XID id() const { return map_.mid; }
    VisualRec &visual() { return visual_; }
    Entry &red(int i) { return red_.at(static_cast<std::size_t>(i)); }
    Entry &green(int i) { return green_.at(static_cast<std::size_t>(i)); }
    Entry &blue(int i) { return blue_.at(static_cast<std::size_t>(i)); }
    // Indexed classes: all three components of pixel i in red[i].
    void setCell(int i, uint16_t r, uint16_t g, uint16_t b);
    // Makes red[i] a shared cell whose SHAREDCOLOR records hold these
    // components (the cell's local fields share storage with the pointers
    // and hold something else).
    void setSharedCell(int i, uint16_t r, uint16_t g, uint16_t b);

private:
    VisualRec visual_{};
    ColormapRec map_{};
    std::vector<Entry> red_, green_, blue_;
    std::vector<SHAREDCOLOR> shared_;
};

class ModuleFixture : public ::testing::Test {
protected:
    // Screens added and wired to the module at SetUp.
    virtual int screenCount() const { return 1; }
    virtual server::ScreenConfig screenConfig(int /*n*/) const { return {}; }

    void SetUp() override;
    void TearDown() override;

    ScreenPtr screen(int n = 0) const { return screens_.at(static_cast<std::size_t>(n)); }
    server::Target target(int n = 0) const { return server::GetTarget(screen(n)); }
    DrawablePtr targetDrawable(int n = 0) const { return &target(n).drawable->drawable; }
    GCPtr targetGC(int n = 0) const { return target(n).gc; }
    WindowPtr root(int n = 0) const { return screen(n)->root; }

    // A mapped InputOutput child of the root with the given colormap id
    // (unset: inherits).
    WindowPtr mappedWindow(int x, int y, int w, int h, std::optional<XID> colormap = {},
                           int n = 0);
    // Writes 8-bit pixels straight into the screen frame buffer (screen
    // coordinates), bypassing every drawing path.
    void pokeFrameBuffer(int x, int y, std::span<const uint8_t> bytes, int n = 0);
    uint8_t *frameBufferRow(int y, int n = 0) const;

private:
    std::vector<ScreenPtr> screens_;
};

// Defined here rather than in the support library: they touch module
// state, which tests linking the module statically must resolve from their
// own objects.
inline void ModuleFixture::SetUp() {
    observe::journal().enable(false);
    observe::journal().clear();
    observe::journal().onRecord = nullptr;
    observe::faults().disarmAll();
    server::ResetServer();
    pLastMap = nullptr;
    lastDrawableSerial = 0;
    em8to24Defer = 0;
    em8to24DeferCnt = 0;
    for (int n = 0; n < screenCount(); ++n) {
        ScreenPtr pScreen = server::AddScreen(screenConfig(n));
        ASSERT_NE(pScreen, nullptr);
        ASSERT_TRUE(wireModule(pScreen));
        screens_.push_back(pScreen);
    }
}

inline void ModuleFixture::TearDown() {
    observe::journal().enable(false);
    observe::journal().clear();
    observe::journal().onRecord = nullptr;
    observe::faults().disarmAll();
    em8to24Defer = 0;
    screens_.clear();
    server::ResetServer();
    // The freed colormaps may come back at the same addresses.
    pLastMap = nullptr;
}

}  // namespace em8::test
