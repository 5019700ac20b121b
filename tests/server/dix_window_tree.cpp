// The window tree against an independent per-pixel model: random trees and
// random map, unmap, raise, lower, move, resize and destroy requests.  After
// every request each window's clip lists must cover exactly the pixels the
// model's painter gives it, the exposure hooks must have painted exactly the
// pixels that became visible (or all visible pixels of a window that changed
// size; a moved window keeps, copied in the frame buffer, every pixel it
// showed before and still shows, and is painted only elsewhere), the frame
// buffer must show every window's colours, stacking links must follow the
// model, and serial numbers must change with geometry and clipping and stay
// distinct.
//
// EM8_DIX_SEED=n runs only seed n and prints every request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "support/server_fixture.h"

namespace {

using namespace em8;

// Every request is checked over all 64 * 48 = 3072 pixels, several times and for each window, so a
// larger screen lengthens the run directly.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Per-pixel images of the screen.
template <class T>
using Image = std::vector<T>;
// The point must be on the screen, as nothing is checked here: (3, 2) gives 131, but (-1, 2) would
// name the last pixel of the row above.
size_t at(int x, int y) { return static_cast<size_t>(y) * kWidth + static_cast<size_t>(x); }

// Boxes exclude their right and lower edges and are cut to the screen. Two regions that cover the
// same pixels give equal images, however their rectangles are split.
Image<bool> pixelsOf(const RegionRec &reg) {
    Image<bool> img(kWidth * kHeight, false);
    const int n = REGION_NUM_RECTS(&reg);
    const BoxRec *b = REGION_RECTS(&reg);
    for (int i = 0; i < n; ++i)
        for (int y = std::max<int>(b[i].y1, 0); y < std::min<int>(b[i].y2, kHeight); ++y)
            for (int x = std::max<int>(b[i].x1, 0); x < std::min<int>(b[i].x2, kWidth); ++x) img[at(x, y)] = true;
    return img;
}

// What the exposure hooks paint, and how often; the colour goes to the
// frame buffer, where the server's copies of moved windows also go.
struct PaintRecorder {
    // A count and not a flag, so that a pixel painted twice in one request is caught.
    Image<int> count = Image<int>(kWidth * kHeight, 0);
    // Hooks only collect faults here; checkPaint reports them and empties the list, while reset
    // leaves it alone.
    std::vector<std::string> faults;
    void reset() { std::fill(count.begin(), count.end(), 0); }
};
// The hook signatures have no argument for a context, so the hooks find the running fixture's
// recorder here. It is set before each seed's requests and must be valid while they run.
PaintRecorder *recorder = nullptr;

// Both hooks end up here, each with the kind it should have been called with, so a hook called for
// the wrong part is noticed.
void recordPaint(WindowPtr pWin, RegionPtr pRegion, int what, int expectedWhat) {
    if (what != expectedWhat) recorder->faults.push_back("wrong 'what' for a paint hook");
    const Image<bool> px = pixelsOf(*pRegion);
    const uint32_t c = what == PW_BORDER ? pWin->borderPixel : pWin->backgroundPixel;
    PixmapPtr fb = server::FrameBuffer(pWin->drawable.pScreen);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (px[at(x, y)]) {
                // The colour really goes into the frame buffer, since the server may later copy
                // these pixels when it moves a window.
                static_cast<uint8_t *>(fb->devPrivate)[y * fb->devKind + x] = static_cast<uint8_t>(c);
                ++recorder->count[at(x, y)];
            }
}
void paintBackground(WindowPtr pWin, RegionPtr pRegion, int what) { recordPaint(pWin, pRegion, what, PW_BACKGROUND); }
void paintBorder(WindowPtr pWin, RegionPtr pRegion, int what) { recordPaint(pWin, pRegion, what, PW_BORDER); }

// The model tree.  Positions are the outer corner relative to the parent's
// inside, as requests give them.
struct Node {
    WindowPtr win = nullptr;
    // An index into Model::nodes, with -1 for the root. Nodes are never erased, only marked dead,
    // so indices stay valid after a destroy.
    int parent = -1;
    std::vector<int> children;  // topmost first
    // The default geometry is that of the root, which SetUp adds without setting any of it.
    int x = 0, y = 0, width = kWidth, height = kHeight, bw = 0;
    bool inputOnly = false, mapped = false, hasBackground = true, alive = true;
    int background = 0, border = 0;
};

// Tells border from inside, so a pixel that passes from one to the other within the same window
// counts as changed and has to be painted again.
struct Owner {
    int node = -1;
    bool border = false;
    bool operator==(const Owner &) const = default;
};

class Model {
public:
    std::vector<Node> nodes;

    // Inside origin of a node in screen coordinates.
    void origin(int n, int &ox, int &oy) const {
        // The root's inside starts at (0, 0) and ends the recursion. Each level below adds its
        // position and its border, so x = 5 with a border of 2 moves the origin by 7.
        if (nodes[n].parent < 0) {
            ox = oy = 0;
            return;
        }
        origin(nodes[n].parent, ox, oy);
        ox += nodes[n].x + nodes[n].bw;
        oy += nodes[n].y + nodes[n].bw;
    }
    // The walk starts at the window itself and goes up to the root; one unmapped window on the way
    // is enough for a no.
    bool realized(int n) const {
        for (; n >= 0; n = nodes[n].parent)
            if (!nodes[n].mapped) return false;
        return true;
    }
    // A window counts as part of its own subtree.
    bool inSubtree(int n, int top) const {
        for (; n >= 0; n = nodes[n].parent)
            if (n == top) return true;
        return false;
    }

    // Painter's algorithm: parents first, siblings bottom to top, each
    // window limited to what its parent shows of its inside.
    Image<Owner> owners() const {
        Image<Owner> img(kWidth * kHeight);
        // The root may paint the whole screen; each level below gets a smaller mask.
        Image<bool> all(kWidth * kHeight, true);
        paint(0, all, img);
        return img;
    }

private:
    void paint(int n, const Image<bool> &allowed, Image<Owner> &img) const {
        const Node &w = nodes[n];
        // Leaving here skips the children as well, so an unmapped window hides its whole subtree.
        // InputOnly windows have no children in this model, because runSeed creates them under the
        // root instead.
        if (!w.mapped || w.inputOnly) return;
        int ox, oy;
        origin(n, ox, oy);
        // The mask handed to the children. It holds the pixels of this window's inside that its
        // own parent allows, so a child can never cover its parent's border.
        Image<bool> inside(kWidth * kHeight, false);
        for (int y = oy - w.bw; y < oy + w.height + w.bw; ++y)
            for (int x = ox - w.bw; x < ox + w.width + w.bw; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || !allowed[at(x, y)]) continue;
                // The loop runs over the outer box, so a pixel that is outside the inside
                // rectangle belongs to the border.
                const bool border = x < ox || y < oy || x >= ox + w.width || y >= oy + w.height;
                img[at(x, y)] = Owner{n, border};
                inside[at(x, y)] = !border;
            }
        // Children are listed topmost first, so going backwards paints the top one last. Siblings
        // share one mask and simply overwrite each other where they overlap.
        for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) paint(*it, inside, img);
    }
};

// Lists at most eight differing pixels. It is called in the message of a failed check, so passing
// checks don't pay for it.
std::string describe(const Image<bool> &want, const Image<bool> &got) {
    std::ostringstream os;
    int shown = 0;
    for (int y = 0; y < kHeight && shown < 8; ++y)
        for (int x = 0; x < kWidth && shown < 8; ++x)
            if (want[at(x, y)] != got[at(x, y)])
                os << " (" << x << "," << y << ": want " << want[at(x, y)] << ")", ++shown;
    return os.str();
}

class WindowTree : public test::ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {kWidth, kHeight, 0}; }

    void SetUp() override {
        ServerFixture::SetUp();
        screen->PaintWindowBackground = paintBackground;
        screen->PaintWindowBorder = paintBorder;
        recorder = &paint;
        // The root is node 0 and keeps background 0, so the checks expect zero pixels wherever it
        // shows.
        Node root;
        root.win = screen->root;
        root.mapped = true;
        model.nodes.push_back(root);
    }
    void TearDown() override {
        recorder = nullptr;
        ServerFixture::TearDown();
    }

    int create(int parent, int x, int y, int w, int h, int bw, bool inputOnly, bool hasBackground) {
        Node n;
        n.parent = parent, n.x = x, n.y = y, n.width = w, n.height = h, n.bw = bw;
        n.inputOnly = inputOnly, n.hasBackground = hasBackground && !inputOnly;
        // The index the node will have once it is pushed, so it must be taken before that. The
        // colours and the parent's child list depend on it.
        const int k = static_cast<int>(model.nodes.size());
        // Each window has two colours no other window has: node 1 gets 3 and 4, node 2 gets 5 and
        // 6. One seed makes at most 60 windows, so the largest value is 122 and nothing wraps.
        n.background = (2 * k + 1) % 256, n.border = (2 * k + 2) % 256;
        server::WindowAttributes attrs;
        if (n.hasBackground) attrs.backgroundPixel = static_cast<uint32_t>(n.background);
        attrs.borderPixel = static_cast<uint32_t>(n.border);
        n.win = server::CreateWindow(model.nodes[parent].win, x, y, w, h, bw, inputOnly ? InputOnly : InputOutput, attrs);
        EXPECT_NE(n.win, nullptr);
        // This may move all nodes in memory, so a Node reference taken before must not be used
        // after it.
        model.nodes.push_back(n);
        // A new window starts on top of its siblings, which is the front of the list.
        model.nodes[parent].children.insert(model.nodes[parent].children.begin(), k);
        return k;
    }

    // A subtree the request moves as a whole by dx, dy (copied), or a
    // window it resizes (painted afresh).
    struct Moved {
        std::set<int> windows;
        int dx = 0, dy = 0;
        // If false, the listed windows must be painted in full, as nothing they showed before
        // counts as kept.
        bool copied = false;
    };

    // Applies a request to server and model and checks everything.
    template <class Request, class ModelChange>
    void request(const std::string &what, Request &&req, ModelChange &&change) {
        // An empty Moved means that no window changes place or size, so only pixels with a new
        // owner may be painted.
        request(what, std::forward<Request>(req), std::forward<ModelChange>(change), Moved{});
    }
    template <class Request, class ModelChange>
    void request(const std::string &what, Request &&req, ModelChange &&change, const Moved &moved) {
        if (verbose) std::printf("  %s\n", what.c_str());
        SCOPED_TRACE(what);
        // The old owners, serial numbers and clip lists must all be read before the request runs,
        // since the checks compare against them.
        const Image<Owner> before = model.owners();
        std::map<WindowPtr, std::pair<uint32_t, Image<bool>>> oldState;
        // Dead nodes are left out because their window pointers no longer lead to a window.
        for (const Node &n : model.nodes)
            if (n.alive) oldState[n.win] = {n.win->drawable.serialNumber, pixelsOf(n.win->clipList)};
        // Clears the counts right before the request, so that each check sees the paints of one
        // request only.
        paint.reset();
        req();
        // The model follows the server here, and all checks come after it, because they compute
        // the new owners from the model.
        change();
        checkPaint(before, moved);
        checkClips();
        checkLinks();
        checkSerials(oldState, moved.windows);
    }

    // A moved window's pixel that it showed before, at its old place.
    static bool copiedFrom(const Image<Owner> &before, const Moved &moved, int x, int y) {
        // Looks back to where the pixel came from: after a move by dx = 5, pixel (20, 10) was at
        // (15, 10). A source off the screen had nothing to copy, so such a pixel must be painted.
        const int sx = x - moved.dx, sy = y - moved.dy;
        if (!moved.copied || sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) return false;
        // Any window of the moved subtree will do as the old owner, since the subtree moves as one
        // piece.
        return moved.windows.count(before[at(sx, sy)].node) > 0;
    }

    void checkPaint(const Image<Owner> &before, const Moved &moved) {
        const Image<Owner> after = model.owners();
        for (const std::string &f : paint.faults) ADD_FAILURE() << f;
        paint.faults.clear();
        int bad = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Owner o = after[at(x, y)];
                const Node &n = model.nodes[static_cast<size_t>(o.node)];
                // The inside of a window with background None is neither painted nor compared, as
                // its contents are not defined by the model.
                const bool painted = o.border || n.hasBackground;
                const bool inMoved = moved.windows.count(o.node) > 0;
                // In a moved window every pixel that was not copied must be painted; in a resized
                // one, every visible pixel; elsewhere, only those whose owner changed. Anything
                // painted beyond that is an error too.
                const bool exposed = painted && (inMoved ? !copiedFrom(before, moved, x, y) : !(before[at(x, y)] == o));
                // The counter rises only on a mismatch and is shared with the colour check below,
                // so one bad request prints at most five pixels.
                if (paint.count[at(x, y)] != (exposed ? 1 : 0) && bad++ < 5)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") painted " << paint.count[at(x, y)]
                                  << " times, owner " << o.node << (o.border ? " border" : " inside");
                const int shows = server::FrameBufferPixel(screen, x, y);
                // Finds copies that went wrong, which the paint counts can't show: a moved pixel
                // needs no painting but must still have its owner's colour.
                if (painted && shows != (o.border ? n.border : n.background) && bad++ < 5)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") shows " << shows;
            }
    }

    void checkClips() {
        const Image<Owner> own = model.owners();
        for (size_t k = 0; k < model.nodes.size(); ++k) {
            const Node &n = model.nodes[k];
            if (!n.alive) continue;
            EXPECT_EQ(n.win->realized, model.realized(static_cast<int>(k)) ? 1u : 0u) << "window " << k;
            // The model gives InputOnly windows no pixels, so there is nothing to compare their
            // clip lists with. Their realized flag was still checked above.
            if (n.inputOnly) continue;
            Image<bool> clip(kWidth * kHeight), borderClip(kWidth * kHeight);
            for (size_t i = 0; i < own.size(); ++i) {
                // The clip list leaves out both the border and the pixels of children, while the
                // border clip takes in everything shown by the window and its descendants. For an
                // unrealized window both come out empty.
                clip[i] = own[i].node == static_cast<int>(k) && !own[i].border;
                borderClip[i] = own[i].node >= 0 && model.inSubtree(own[i].node, static_cast<int>(k));
            }
            const Image<bool> gotClip = pixelsOf(n.win->clipList), gotBorder = pixelsOf(n.win->borderClip);
            EXPECT_TRUE(gotClip == clip) << "clipList of window " << k << describe(clip, gotClip);
            EXPECT_TRUE(gotBorder == borderClip) << "borderClip of window " << k << describe(borderClip, gotBorder);
        }
    }

    void checkLinks() {
        for (const Node &n : model.nodes) {
            if (!n.alive) continue;
            std::vector<WindowPtr> want, got;
            for (int c : n.children) want.push_back(model.nodes[static_cast<size_t>(c)].win);
            // Ends up as the last child visited, or null if there is none, which is just what
            // lastChild has to hold.
            WindowPtr prev = nullptr;
            for (WindowPtr c = n.win->firstChild; c; prev = c, c = c->nextSib) {
                got.push_back(c);
                EXPECT_EQ(c->prevSib, prev);
                EXPECT_EQ(c->parent, n.win);
            }
            EXPECT_EQ(n.win->lastChild, prev);
            EXPECT_EQ(got, want);
        }
    }

    void checkSerials(const std::map<WindowPtr, std::pair<uint32_t, Image<bool>>> &old, const std::set<int> &moved) {
        std::set<uint32_t> seen;
        for (size_t k = 0; k < model.nodes.size(); ++k) {
            const Node &n = model.nodes[k];
            if (!n.alive) continue;
            const uint32_t serial = n.win->drawable.serialNumber;
            // Inserting fails if an earlier window had the same number, so this one set proves all
            // live windows distinct.
            EXPECT_TRUE(seen.insert(serial).second) << "serial of window " << k << " is shared";
            auto it = old.find(n.win);
            // A window created by this request has no earlier number to compare with.
            if (it == old.end()) continue;
            // Works in one direction only: a number must change if the window moved, was resized
            // or is clipped differently, but one that changes without need is accepted.
            if (moved.count(static_cast<int>(k)) || pixelsOf(n.win->clipList) != it->second.second) {
                EXPECT_NE(serial, it->second.first) << "window " << k << " kept its serial number";
            }
        }
    }

    std::set<int> subtree(int top) const {
        std::set<int> s;
        // Leaves out windows destroyed earlier, whose nodes still name their parents.
        for (size_t k = 0; k < model.nodes.size(); ++k)
            if (model.nodes[k].alive && model.inSubtree(static_cast<int>(k), top)) s.insert(static_cast<int>(k));
        return s;
    }

    void runSeed(unsigned seed);

    Model model;
    PaintRecorder paint;
    bool verbose = false;
};

void WindowTree::runSeed(unsigned seed) {
    std::mt19937 rng(seed);
    // Each draw advances the generator, so adding, removing or reordering one changes all later
    // requests of a seed. The standard leaves the distribution's method open, so a seed may also
    // give other requests with another library.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto liveWindow = [&](bool allowRoot) {
        std::vector<int> live;
        for (size_t k = allowRoot ? 0 : 1; k < model.nodes.size(); ++k)
            if (model.nodes[k].alive) live.push_back(static_cast<int>(k));
        return live.empty() ? -1 : live[static_cast<size_t>(pick(0, static_cast<int>(live.size()) - 1))];
    };
    for (int step = 0; step < 60; ++step) {
        // The first three steps only create windows. Dead nodes count too, so this doesn't come
        // back after destroys.
        const int op = model.nodes.size() < 4 ? 0 : pick(0, 9);
        // Operation 0 may create under the root, while operation 1 needs an existing window and so
        // builds deeper trees.
        const int k = op == 0 ? liveWindow(true) : liveWindow(false);
        // Happens when every window but the root has been destroyed; the step is used up without a
        // request.
        if (k < 0) continue;
        // Valid until a window is created, which may move the nodes. The create case therefore
        // works with indices from there on.
        Node &n = model.nodes[static_cast<size_t>(k)];
        std::ostringstream what;
        switch (op) {
        case 0:
        case 1: {
            // An InputOutput window can't be created under an InputOnly one, so the root takes its
            // place.
            const int parent = model.nodes[static_cast<size_t>(k)].inputOnly ? 0 : k;
            const bool inputOnly = pick(0, 6) == 0;
            const int x = pick(-10, 50), y = pick(-10, 40), w = pick(1, 30), h = pick(1, 24);
            // InputOnly windows must have no border, or the creation is refused.
            const int bw = inputOnly ? 0 : pick(0, 3);
            const bool bg = pick(0, 5) != 0;
            what << "create under " << parent << " at " << x << "," << y << " " << w << "x" << h << " bw " << bw
                 << (inputOnly ? " InputOnly" : "") << (bg ? "" : " bg None");
            int made = -1;
            // The second function is empty because create changes the server and the model
            // together.
            request(what.str(), [&] { made = create(parent, x, y, w, h, bw, inputOnly, bg); }, [] {});
            // About one window in four stays unmapped for now, so that later requests also act on
            // hidden windows.
            if (made >= 0 && pick(0, 3) != 0)
                request("map " + std::to_string(made), [&] { server::MapWindow(model.nodes[static_cast<size_t>(made)].win); },
                        [&] { model.nodes[static_cast<size_t>(made)].mapped = true; });
            break;
        }
        case 2:
            // The window may already be mapped. The model then stays the same, and the checks
            // demand that nothing is painted.
            request("map " + std::to_string(k), [&] { server::MapWindow(n.win); }, [&] { n.mapped = true; });
            break;
        case 3:
            request("unmap " + std::to_string(k), [&] { server::UnmapWindow(n.win); }, [&] { n.mapped = false; });
            break;
        case 4:
        case 5: {
            auto &sibs = model.nodes[static_cast<size_t>(n.parent)].children;
            const bool raise = op == 4;
            request((raise ? "raise " : "lower ") + std::to_string(k),
                    [&] { raise ? server::RaiseWindow(n.win) : server::LowerWindow(n.win); },
                    [&] {
                        sibs.erase(std::find(sibs.begin(), sibs.end(), k));
                        // The cast gives both branches type void, which the conditional needs
                        // because push_back returns nothing. The front of the list is the top of
                        // the stack.
                        raise ? (void)sibs.insert(sibs.begin(), k) : sibs.push_back(k);
                    });
            break;
        }
        case 6: {
            const int x = pick(-15, 55), y = pick(-15, 45);
            Moved moved;
            // A move to the same place leaves this empty, so no paint is allowed and no new serial
            // number is demanded. The offset uses the old position and must be worked out before
            // the request changes it.
            if (x != n.x || y != n.y) moved = Moved{subtree(k), x - n.x, y - n.y, true};
            what << "move " << k << " to " << x << "," << y;
            request(what.str(), [&] { server::MoveWindow(n.win, x, y); }, [&] { n.x = x, n.y = y; }, moved);
            break;
        }
        case 7:
        case 8: {
            const int w = pick(1, 40), h = pick(1, 30);
            Moved resized;
            // Only the window itself is listed. Its children keep their place, so they are painted
            // only where they become visible.
            if (w != n.width || h != n.height) resized.windows.insert(k);
            what << "resize " << k << " to " << w << "x" << h;
            request(what.str(), [&] { server::ResizeWindow(n.win, w, h); }, [&] { n.width = w, n.height = h; }, resized);
            break;
        }
        case 9: {
            // Kept because the window record can't be read any more once it is destroyed.
            const XID id = n.win->drawable.id;
            request("destroy " + std::to_string(k), [&] { server::DestroyWindow(n.win); },
                    [&] {
                        auto &sibs = model.nodes[static_cast<size_t>(n.parent)].children;
                        sibs.erase(std::find(sibs.begin(), sibs.end(), k));
                        // The set is built once, before the loop marks anything dead, so the order
                        // in which the descendants are marked doesn't matter.
                        for (int gone : subtree(k)) model.nodes[static_cast<size_t>(gone)].alive = false;
                    });
            EXPECT_EQ(LookupIDByType(id, RT_WINDOW), nullptr) << "a destroyed window is still registered";
            break;
        }
        }
        // Once server and model differ, later requests would only repeat the failure, so the first
        // one ends the seed.
        if (::testing::Test::HasFailure()) return;
    }
}

TEST_F(WindowTree, RandomRequestsAgreeWithThePixelModel) {
    const char *one = std::getenv("EM8_DIX_SEED");
    const unsigned first = one ? static_cast<unsigned>(std::strtoul(one, nullptr, 10)) : 1;
    // Seeds 1 to 40 run by default, and exactly one if the variable is set.
    const unsigned last = one ? first : 40;
    for (unsigned seed = first; seed <= last && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with EM8_DIX_SEED=" + std::to_string(seed) + ")");
        verbose = one != nullptr;
        if (verbose) std::printf("seed %u\n", seed);
        // The test framework has already called SetUp for the first seed and will call TearDown
        // after the last, so only the seeds between need a restart by hand.
        if (seed != first) {
            TearDown();
            // Must be emptied before SetUp, which appends the root: the model relies on the root
            // being node 0.
            model = Model{};
            paint = PaintRecorder{};
            SetUp();
        }
        runSeed(seed);
    }
}

}  // namespace
