// The index of each parent's children against a linear scan of the stacking
// links: random trees under random creations, maps, unmaps, raises,
// lowers, restacks against a sibling, moves, resizes, reparents and
// destroys.  After each change every parent's index must hold its children
// in stacking order with their border boxes, and a search from any slot
// for random boxes must find the first child the links' order gives.
//
// EM8_INDEX_SEED=n runs only seed n.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "dix/sibling_index.h"
#include "support/server_fixture.h"

namespace {

using namespace em8;
using server::dix::SiblingIndex;

constexpr int kWidth = 200;
constexpr int kHeight = 150;

// Edges are half-open, so boxes that only touch, such as x 0 to 10 and x 10 to 20, do not meet. An
// empty box strictly inside the other does meet by this test, and since the random queries can be
// empty, the index must agree on that too.
bool meets(const BoxRec &b, const BoxRec &box) {
    return b.x1 < box.x2 && box.x1 < b.x2 && b.y1 < box.y2 && box.y1 < b.y2;
}

class SiblingIndexTest : public test::ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {kWidth, kHeight, 0}; }

    // Both ends are included. Each random choice draws from the one generator, so a seed replays
    // the same sequence as long as the order of draws stays the same.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // The root sits at position 0 of the list, so leaving it out means starting at 1. Without the
    // root, at least one other window must exist, or the range would be empty.
    WindowPtr any(bool root) {
        return windows[static_cast<size_t>(pick(root ? 0 : 1, static_cast<int>(windows.size()) - 1))];
    }
    // A window counts as part of its own subtree.
    static bool inSubtree(WindowPtr w, WindowPtr top) {
        for (; w; w = w->parent)
            if (w == top) return true;
        return false;
    }

    void create() {
        // Mostly under the root, for long stacks.
        WindowPtr parent = pick(0, 3) ? screen->root : any(true);
        server::WindowAttributes attrs;
        // Positions from -20 up to the screen's size put some windows partly or wholly outside
        // their parent, and border widths of 0 to 3 make the border box differ from the window's
        // own box.
        WindowPtr w = server::CreateWindow(parent, pick(-20, kWidth), pick(-20, kHeight), pick(1, 60), pick(1, 40),
                                           pick(0, 3), InputOutput, attrs);
        ASSERT_NE(w, nullptr);
        windows.push_back(w);
        // About a quarter stay unmapped; they remain linked as children, so the index must hold
        // them as well.
        if (pick(0, 3)) server::MapWindow(w);
    }

    // Walks at most 20 links from the front of the stack. Landing on the window itself gives null,
    // so a window is never restacked against itself.
    WindowPtr siblingOf(WindowPtr w) {
        WindowPtr sib = w->parent->firstChild;
        for (int n = pick(0, 20); n > 0 && sib->nextSib; --n) sib = sib->nextSib;
        return sib == w ? nullptr : sib;
    }

    void change() {
        WindowPtr w = any(false);
        switch (pick(0, 9)) {
        case 0: server::MapWindow(w); break;
        case 1: server::UnmapWindow(w); break;
        case 2: server::RaiseWindow(w); break;
        case 3: server::LowerWindow(w); break;
        case 4: {
            // Starting from the current configuration keeps position and size as they are, so this
            // case exercises restacking alone.
            server::WindowConfig c = server::CurrentConfig(w);
            c.stackMode = pick(0, 1) ? server::StackMode::Above : server::StackMode::Below;
            c.sibling = siblingOf(w);
            server::ConfigureWindow(w, c);
            break;
        }
        case 5: server::MoveWindow(w, pick(-20, kWidth), pick(-20, kHeight)); break;
        case 6: server::ResizeWindow(w, pick(1, 60), pick(1, 40)); break;
        case 7: {
            WindowPtr to = any(true);
            // Moving a window under itself or one of its descendants would make a loop in the
            // tree, so such a pick is skipped.
            if (!inSubtree(to, w)) server::ReparentWindow(w, to, pick(-20, 100), pick(-20, 80));
            break;
        }
        case 8: {
            // A parent moved: every child's box moves with it.
            WindowPtr parent = w->parent == screen->root ? w : w->parent;
            server::MoveWindow(parent, pick(-20, kWidth), pick(-20, kHeight));
            break;
        }
        case 9:
            // Forgotten with its subtree while they still exist.
            std::erase_if(windows, [&](WindowPtr x) { return x != screen->root && inSubtree(x, w); });
            server::DestroyWindow(w);
            break;
        }
    }

    // Every parent's index against its links.
    void check(const char *what) {
        for (WindowPtr parent : windows) {
            const SiblingIndex *index = SiblingIndex::of(parent);
            // A parent without children must have no index at all, not an empty one.
            if (!parent->firstChild) {
                EXPECT_EQ(index, nullptr) << what;
                continue;
            }
            ASSERT_NE(index, nullptr) << what;
            std::vector<WindowPtr> linked;
            for (WindowPtr c = parent->firstChild; c; c = c->nextSib) linked.push_back(c);
            std::vector<WindowPtr> indexed;
            std::vector<SiblingIndex::Slot> slots;
            // Slots may be empty, so a slot number is not a child's position in the stack. The
            // slots in use are collected beside the children to translate one into the other.
            for (SiblingIndex::Slot s = index->begin(); s < index->end(); ++s)
                if (index->at(s)) indexed.push_back(index->at(s)), slots.push_back(s);
            ASSERT_EQ(indexed, linked) << what;
            for (size_t i = 0; i < linked.size(); ++i) EXPECT_EQ(index->slotOf(linked[i]), slots[i]) << what;
            for (int q = 0; q < 20; ++q) {
                const int x = pick(-30, kWidth), y = pick(-30, kHeight);
                const BoxRec box{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                 static_cast<int16_t>(x + pick(0, 80)), static_cast<int16_t>(y + pick(0, 60))};
                // The start may equal the number of children, which stands for the end slot, and
                // the limit is never before the start, so empty ranges are tried too.
                const size_t from = static_cast<size_t>(pick(0, static_cast<int>(linked.size())));
                const size_t limitAt = static_cast<size_t>(pick(static_cast<int>(from), static_cast<int>(linked.size())));
                const SiblingIndex::Slot fromSlot = from < slots.size() ? slots[from] : index->end();
                const SiblingIndex::Slot limit = limitAt < slots.size() ? slots[limitAt] : index->end();
                // The limit itself is the answer when no child in the range meets the box; the
                // child at the limit is not part of the search.
                SiblingIndex::Slot expected = limit;
                for (size_t i = from; i < limitAt; ++i)
                    if (meets(linked[i]->borderSize.extents, box)) {
                        expected = slots[i];
                        break;
                    }
                EXPECT_EQ(index->nextMeeting(fromSlot, limit, box), expected) << what << " query " << q;
            }
        }
    }

    std::mt19937 rng;
    std::vector<WindowPtr> windows;
};

// Runs seeds 1 to 12, or just the one from the environment. Each seed builds 150 windows, then
// makes up to 400 changes with a full check after each, stopping at the first failure so that the
// message names the step that broke the index.
TEST_F(SiblingIndexTest, AgreesWithTheStackingLinks) {
    const char *only = std::getenv("EM8_INDEX_SEED");
    const unsigned first = only ? static_cast<unsigned>(std::atoi(only)) : 1;
    const unsigned last = only ? first : 12;
    for (unsigned seed = first; seed <= last; ++seed) {
        rng.seed(seed);
        windows = {screen->root};
        for (int i = 0; i < 150; ++i) create();
        check("after creation");
        for (int step = 0; step < 400 && !HasFailure(); ++step) {
            if (pick(0, 4) == 0) create();
            else change();
            check(("seed " + std::to_string(seed) + " step " + std::to_string(step)).c_str());
        }
        while (screen->root->firstChild) server::DestroyWindow(screen->root->firstChild);
        // The root's last child is gone, so its index must be too, and the next seed starts from a
        // bare root.
        EXPECT_EQ(SiblingIndex::of(screen->root), nullptr);
        if (HasFailure()) break;
    }
}

}  // namespace
