// The clip lists a tree change recomputes where it reaches, against the
// whole tree recomputed from the root: random trees (nested, overlapping,
// InputOnly windows, borders) and random changes of every kind the server
// makes (map, unmap, raise, lower, move, resize, configure with stack
// modes, siblings, border widths, bit gravity and children moved by their
// gravity, reparent, mapping several siblings at once, destroy).  After
// each change every window's clip lists, realized flag and position must
// be what the full recompute gives; every window must have been painted
// exactly where the change uncovered it (all of it when it moved or
// changed size) less what the server copied for it, and copies only go to
// windows that moved, within what they show.
//
// EM8_CLIP_SEED=n runs only seed n and prints every change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dix/clip.h"
#include "support/server_fixture.h"

namespace {

using namespace em8;
using server::dix::Region;

// Makes random changes to a window tree through the server's own calls and judges each against a
// full recompute. runSeed snapshots the tracked windows, empties seen_, makes one change and hands
// the old snapshots to check, which takes new ones, recomputes from the root and compares. The
// paint and copy hooks collect what they are given, through the file-level pointer that SetUp aims
// at the fixture, and checkExposure works out what they should have got. The random choices come
// from the fixture's rng, so a seed fixes the whole run.
constexpr int kWidth = 80;
constexpr int kHeight = 60;

// What the hooks saw during one change, window by window.
struct Seen {
    // A window without an entry was not painted or copied into during the change; readers test for
    // that before they look it up.
    std::map<WindowPtr, Region> inside, border, copied;
};
// The hooks are plain functions with no way to carry the fixture, so they reach it through this
// pointer, which is set only between SetUp and TearDown.
Seen *seen = nullptr;

// One change may call a hook several times for a window. The pieces are united, so only the total
// area counts, not how it was split into calls.
void record(std::map<WindowPtr, Region> &into, WindowPtr pWin, const RegionRec &r) { into[pWin].unite(r); }
void paintBackground(WindowPtr pWin, RegionPtr r, int) { record(seen->inside, pWin, *r); }
void paintBorder(WindowPtr pWin, RegionPtr r, int) { record(seen->border, pWin, *r); }

// One window's state at one moment. It is compared after later changes and recomputes, so the
// regions have to be its own and not views of the window's live lists.
struct State {
    int16_t x, y;
    uint16_t width, height;
    bool realized;
    uint32_t serial;
    Region clipList, borderClip;
};

State stateOf(WindowPtr w) {
    return {w->drawable.x,      w->drawable.y, w->drawable.width, w->drawable.height, w->realized != 0,
            w->drawable.serialNumber, Region(w->clipList), Region(w->borderClip)};
}

// The ring left when the inside rectangle is taken from borderClip. With a border of 2 around a
// fully visible 20x10 inside at 10,10, borderClip runs from 8,8 to 32,22, and taking out 10,10 to
// 30,20 leaves a frame 2 wide.
Region borderPart(const State &s) {
    return Region(s.borderClip).subtract(Region(server::dix::makeBox(s.x, s.y, long{s.x} + s.width, long{s.y} + s.height)));
}

bool same(const Region &a, const Region &b) { return server::dix::sameArea(a.rec(), b.rec()); }

// Used in failure messages. The right and bottom edges are outside the box, hence the closing
// parenthesis; an empty region prints nothing.
std::string boxesOf(const Region &r) {
    std::ostringstream os;
    for (const BoxRec &b : r.boxes()) os << " [" << b.x1 << "," << b.y1 << "-" << b.x2 << "," << b.y2 << ")";
    return os.str();
}

class ClipIncremental : public test::ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {kWidth, kHeight, 0}; }

    // The base comes first because the hooks go into the screen it makes. The window list starts
    // again with the new root alone, which drops the pointers of the previous seed's tree.
    void SetUp() override {
        ServerFixture::SetUp();
        screen->PaintWindowBackground = paintBackground;
        screen->PaintWindowBorder = paintBorder;
        server::SetWindowCopyHandler(
            [](WindowPtr pWin, RegionPtr copied) { record(seen->copied, pWin, *copied); });
        seen = &seen_;
        windows = {screen->root};
    }
    // The copy handler is set without naming a screen, so it is cleared here rather than left to
    // go with the screen, and before the pointer it uses becomes null.
    void TearDown() override {
        server::SetWindowCopyHandler({});
        seen = nullptr;
        ServerFixture::TearDown();
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // The root is entry 0, so leaving it out means starting at 1. That needs at least one other
    // window, or the range given to pick would be empty.
    WindowPtr any(bool root) {
        return windows[static_cast<size_t>(pick(root ? 0 : 1, static_cast<int>(windows.size()) - 1))];
    }
    // Walks up the parent links, so a window counts as part of its own subtree.
    bool inSubtree(WindowPtr w, WindowPtr top) const {
        for (; w; w = w->parent)
            if (w == top) return true;
        return false;
    }
    void forgetSubtree(WindowPtr top) {
        std::erase_if(windows, [&](WindowPtr w) { return w != screen->root && inSubtree(w, top); });
    }

    void create() {
        // An InputOnly window may not have InputOutput children, so the choice climbs to the
        // nearest ancestor that can take either class; the root ends the climb at the latest.
        WindowPtr parent = any(true);
        while (parent->drawable.c_class == InputOnly) parent = parent->parent;
        // The protocol allows InputOnly windows no border, so they get width 0 below.
        const bool inputOnly = pick(0, 7) == 0;
        server::WindowAttributes attrs;
        // One window in six gets no background pixel, which exercises the case where checkExposure
        // expects no inside painting.
        if (pick(0, 5)) attrs.backgroundPixel = static_cast<uint32_t>(pick(1, 255));
        attrs.borderPixel = static_cast<uint32_t>(pick(1, 255));
        WindowPtr w = server::CreateWindow(parent, pick(-10, 60), pick(-10, 45), pick(1, 40), pick(1, 30),
                                           inputOnly ? 0 : pick(0, 3), inputOnly ? InputOnly : InputOutput, attrs);
        ASSERT_NE(w, nullptr);
        windows.push_back(w);
        // A quarter stay unmapped, so that later map requests have something to do.
        if (pick(0, 3)) server::MapWindow(w);
    }

    void configure(WindowPtr w, std::ostringstream &what) {
        // Starting from the current values means that whatever is not picked below is asked for
        // unchanged.
        server::WindowConfig c = server::CurrentConfig(w);
        if (pick(0, 1)) c.x = pick(-15, 70), c.y = pick(-15, 50);
        if (pick(0, 1)) c.width = pick(1, 45), c.height = pick(1, 35);
        if (w->drawable.c_class == InputOutput && pick(0, 3) == 0) c.borderWidth = pick(0, 4);
        if (pick(0, 1)) {
            c.stackMode = static_cast<server::StackMode>(pick(0, 4));
            // Walks at most four steps down the stack and stops at the last child. It may land on
            // the window itself, which cannot be its own sibling. A sibling is only named together
            // with a stack mode, as the protocol demands.
            WindowPtr sib = w->parent->firstChild;
            for (int n = pick(0, 4); n > 0 && sib && sib->nextSib; --n) sib = sib->nextSib;
            if (sib != w && pick(0, 1)) c.sibling = sib;
        }
        // 0 to 10 runs through the protocol's bit gravities, from ForgetGravity to StaticGravity.
        c.bitGravity = pick(0, 10);
        for (WindowPtr child = w->firstChild; child; child = child->nextSib)
            if (pick(0, 2) == 0) c.children.push_back({child, pick(-10, 40), pick(-10, 30), pick(0, 5) == 0});
        what << "configure " << c.x << "," << c.y << " " << c.width << "x" << c.height << " bw " << c.borderWidth
             << " stack " << (c.stackMode ? static_cast<int>(*c.stackMode) : -1) << " gravity " << c.bitGravity
             << " children " << c.children.size();
        EXPECT_TRUE(server::ConfigureWindow(w, c));
    }

    // Makes one random change to a window other than the root and notes it in what for the failure
    // trace. Configure and the group requests have two numbers each, so they come up twice as
    // often as the others.
    void change(std::ostringstream &what) {
        WindowPtr w = any(false);
        std::vector<WindowPtr> children;
        switch (pick(0, 12)) {
        case 0: what << "map"; server::MapWindow(w); break;
        case 1: what << "unmap"; server::UnmapWindow(w); break;
        case 2: what << "raise"; server::RaiseWindow(w); break;
        case 3: what << "lower"; server::LowerWindow(w); break;
        case 4: {
            const int x = pick(-15, 70), y = pick(-15, 50);
            what << "move to " << x << "," << y;
            server::MoveWindow(w, x, y);
            break;
        }
        case 5: {
            const int width = pick(1, 45), height = pick(1, 35);
            what << "resize to " << width << "x" << height;
            server::ResizeWindow(w, width, height);
            break;
        }
        case 6:
        case 7: configure(w, what); break;
        case 8: {
            WindowPtr parent = any(true);
            what << "reparent";
            // A window cannot go under itself or its own descendants, nor an InputOutput window
            // under an InputOnly one. The step then changes nothing, and check still runs on it.
            if (inSubtree(parent, w) || (parent->drawable.c_class == InputOnly && w->drawable.c_class == InputOutput)) break;
            server::ReparentWindow(w, parent, pick(-10, 50), pick(-10, 40));
            break;
        }
        case 9:
        case 10: {
            WindowPtr parent = any(true);
            const bool map = pick(0, 2) != 0;
            // The list may end up empty, hold windows already in the state asked for, or name one
            // twice when the extra window below is a child already taken.
            for (WindowPtr c = parent->firstChild; c; c = c->nextSib)
                if (pick(0, 2)) children.push_back(c);
            // Now and then one from elsewhere: windows under several parents.
            if (pick(0, 5) == 0) children.push_back(any(false));
            what << (map ? "map " : "unmap ") << children.size() << " windows";
            map ? server::MapWindows(children) : server::UnmapWindows(children);
            break;
        }
        case 11:
            what << "destroy";
            // Before the destroy, because finding the subtree follows parent links that are gone
            // afterwards.
            forgetSubtree(w);
            server::DestroyWindow(w);
            break;
        default: create(); what << "create"; break;
        }
    }

    void check(const std::map<WindowPtr, State> &before, const std::string &what) {
        std::map<WindowPtr, State> after;
        // These snapshots must be complete before recomputeClips runs, since it overwrites the
        // very lists under test.
        for (WindowPtr w : windows) after.emplace(w, stateOf(w));
        server::dix::recomputeClips(screen->root);
        for (WindowPtr w : windows) {
            SCOPED_TRACE("window " + std::to_string(w->drawable.id) + " after " + what);
            const State &got = after.at(w);
            const State full = stateOf(w);
            EXPECT_EQ(got.realized, full.realized);
            EXPECT_EQ(got.x, full.x);
            EXPECT_EQ(got.y, full.y);
            EXPECT_TRUE(same(got.clipList, full.clipList)) << "clipList" << boxesOf(got.clipList) << " want" << boxesOf(full.clipList);
            EXPECT_TRUE(same(got.borderClip, full.borderClip)) << "borderClip" << boxesOf(got.borderClip) << " want" << boxesOf(full.borderClip);
            checkExposure(w, before, full);
        }
    }

    // What should have been painted is what the window shows now, less what it showed before if it
    // stayed in place, less what was copied. If an unmoved window's clip list grows from columns
    // 0-10 to 0-30, only 10-30 is due.
    void checkExposure(WindowPtr w, const std::map<WindowPtr, State> &before, const State &now) {
        auto old = before.find(w);
        // A window made during this change has no old state and counts as moved, so all it shows
        // is due. It also means that the old state exists wherever moved is false.
        const bool moved = old == before.end() || old->second.x != now.x || old->second.y != now.y ||
                           old->second.width != now.width || old->second.height != now.height;
        // A GC validated for a drawable is recognised as stale by the serial number, so a new
        // position, size or clip list needs a new number. A change of number without such a cause
        // is not an error here.
        if (old != before.end() && (moved || !same(old->second.clipList, now.clipList))) {
            EXPECT_NE(w->drawable.serialNumber, old->second.serial) << "kept its serial number";
        }
        const Region copied = seen_.copied.count(w) ? seen_.copied[w] : Region();
        if (!moved) {
            EXPECT_TRUE(copied.empty()) << "copied into a window that did not move";
        }
        // borderClip itself would be too wide, because it also takes in the area covered by
        // children; the frame and clipList are the window's own pixels.
        Region shown = borderPart(now);
        shown.unite(now.clipList);
        EXPECT_TRUE(Region(copied).subtract(shown).empty()) << "copied outside what the window shows";
        if (!now.realized || w->drawable.c_class != InputOutput) return;
        Region inside(now.clipList), border = borderPart(now);
        if (!moved) {
            inside.subtract(old->second.clipList);
            border.subtract(borderPart(old->second));
        }
        inside.subtract(copied);
        border.subtract(copied);
        // With background None the pixels are left as they are, and with no border there is
        // nothing to paint, so no hook call is expected for either.
        if (w->backgroundState == None) inside = Region();
        if (w->borderWidth == 0) border = Region();
        const Region gotInside = seen_.inside.count(w) ? seen_.inside[w] : Region();
        const Region gotBorder = seen_.border.count(w) ? seen_.border[w] : Region();
        EXPECT_TRUE(same(gotInside, inside)) << "inside painted" << boxesOf(gotInside) << " want" << boxesOf(inside);
        EXPECT_TRUE(same(gotBorder, border)) << "border painted" << boxesOf(gotBorder) << " want" << boxesOf(border);
    }

    void runSeed(unsigned seed, bool verbose) {
        rng.seed(seed);
        for (int i = 0; i < 12; ++i) create();
        // Stops at the first failing step, so the trace names the change that broke the state and
        // not its consequences.
        for (int step = 0; step < 150 && !HasFailure(); ++step) {
            std::map<WindowPtr, State> before;
            for (WindowPtr w : windows) before.emplace(w, stateOf(w));
            seen_ = Seen{};
            std::ostringstream what;
            what << "step " << step << ": ";
            // Fewer than three means the root and at most one window, too few for change to work
            // with; otherwise one step in seven creates.
            if (windows.size() < 3 || pick(0, 6) == 0) {
                create();
                what << "create";
            } else {
                change(what);
            }
            if (verbose) std::printf("  %s\n", what.str().c_str());
            // Creating paints nothing; a window it maps is checked.
            check(before, what.str());
        }
    }

    // Seeded by runSeed alone. The standard leaves the distribution's algorithm open, so a seed
    // repeats its run only with the same standard library.
    std::mt19937 rng;
    // Live windows only, with the root first; any and check both use these pointers without
    // testing them.
    std::vector<WindowPtr> windows;
    Seen seen_;
};

TEST_F(ClipIncremental, EveryChangeAgreesWithTheWholeTreeRecomputed) {
    const char *one = std::getenv("EM8_CLIP_SEED");
    const unsigned first = one ? static_cast<unsigned>(std::strtoul(one, nullptr, 10)) : 1;
    const unsigned last = one ? first : 60;
    for (unsigned seed = first; seed <= last && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with EM8_CLIP_SEED=" + std::to_string(seed) + ")");
        // The test framework runs SetUp before the first seed and TearDown after the last; in
        // between, each new seed gets a fresh screen here.
        if (seed != first) {
            TearDown();
            SetUp();
        }
        runSeed(seed, one != nullptr);
    }
}

}  // namespace
