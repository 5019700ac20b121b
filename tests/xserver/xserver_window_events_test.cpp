// The events of the window requests, in order and field by field: each
// scene runs on Xem8 and on an 8-bit Xvfb and must give the same lines;
// the key lines are also spelled out here, so that the test says what it
// checks even where Xvfb is missing.
#include "xserver_window_scene.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace {

using em8::test::runOnBoth;
using em8::test::Scene;
using Lines = std::vector<std::string>;

constexpr long kStructure = StructureNotifyMask | SubstructureNotifyMask;

bool contains(const Lines &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The index of a line (lines.size() when missing).
size_t indexOf(const Lines &lines, const std::string &line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST(XserverWindowEvents, CreateThenMapReportsMapNotifyBeforeExposures) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        s.select(s.root(), SubstructureNotifyMask);
        Window a = s.make("A", s.root(), 10, 20, 100, 50, 2, kStructure | ExposureMask);
        Window b = s.make("B", a, 5, 5, 20, 10, 1, StructureNotifyMask | ExposureMask);
        s.take();
        XMapWindow(s.dpy(), b);  // under an unmapped parent: mapped, not viewable
        XMapWindow(s.dpy(), a);
        return s.take();
    });
    // Creation reported on the parent only, with the outer corner.
    EXPECT_EQ(indexOf(lines, "c0 Map B B or0"), 0u);
    EXPECT_EQ(indexOf(lines, "c0 Map A B or0"), 1u);
    EXPECT_TRUE(contains(lines, "c0 Map root A or0"));
    // The parent's exposure leaves out the child's outer rectangle.
    EXPECT_LT(indexOf(lines, "c0 Map root A or0"), indexOf(lines, "c0 Expose A 0,0 100x5 #3"));
    EXPECT_TRUE(contains(lines, "c0 Expose B 0,0 20x10 #0"));
}

TEST(XserverWindowEvents, CreateNotifyCarriesTheOuterCornerAndOverrideRedirect) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        s.select(s.root(), SubstructureNotifyMask);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        Window w = XCreateWindow(s.dpy(), s.root(), -5, 7, 30, 40, 3, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect, &a);
        s.name(w, "W");
        Window io = XCreateWindow(s.dpy(), s.root(), 1, 2, 3, 4, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
        s.name(io, "I");
        return s.take();
    });
    EXPECT_EQ(lines, (Lines{"c0 Create root W -5,7 30x40 bw3 or1", "c0 Create root I 1,2 3x4 bw0 or0"}));
}

// Children of every win-gravity, the parent grown by 40x20 and moved.
TEST(XserverWindowEvents, ResizeMovesChildrenByTheirGravity) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        Window p = s.make("P", s.root(), 10, 10, 100, 80, 0, kStructure);
        for (int g = ForgetGravity; g <= StaticGravity; ++g) {
            Window c = s.make("G" + std::to_string(g), p, 10 + g, 20, 5, 5, 1, StructureNotifyMask);
            XSetWindowAttributes a{};
            a.win_gravity = g;
            XChangeWindowAttributes(s.dpy(), c, CWWinGravity, &a);
            XMapWindow(s.dpy(), c);
        }
        XMapWindow(s.dpy(), p);
        s.take();
        XMoveResizeWindow(s.dpy(), p, 20, 15, 140, 100);
        return s.take();
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "c0 Configure P P above None 20,15 140x100 bw0 or0");
    // Unmap gravity unmaps (from a configure); NorthWest stays; the others
    // move by their share of 40x20; static keeps its place on the screen.
    EXPECT_TRUE(contains(lines, "c0 Unmap G0 G0 fc1"));
    EXPECT_FALSE(contains(lines, "c0 Gravity G1 G1 11,20"));
    EXPECT_TRUE(contains(lines, "c0 Gravity P G2 32,20"));
    EXPECT_TRUE(contains(lines, "c0 Gravity G9 G9 59,40"));
    EXPECT_TRUE(contains(lines, "c0 Gravity G10 G10 10,15"));
}

TEST(XserverWindowEvents, StackModesRestackAsTheProtocolSays) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        Window p = s.make("P", s.root(), 0, 0, 200, 200, 0, SubstructureNotifyMask);
        Window a = s.make("A", p, 0, 0, 50, 50);
        Window b = s.make("B", p, 40, 40, 50, 50);
        Window c = s.make("C", p, 120, 120, 50, 50);  // overlaps nobody
        XMapSubwindows(s.dpy(), p);
        XMapWindow(s.dpy(), p);
        s.take();
        XWindowChanges ch{};
        ch.sibling = c;
        ch.stack_mode = Below;
        XConfigureWindow(s.dpy(), a, CWSibling | CWStackMode, &ch);  // a just under c: C A B
        ch.stack_mode = TopIf;  // b is not occluded by c: no change
        XConfigureWindow(s.dpy(), b, CWSibling | CWStackMode, &ch);
        ch.stack_mode = BottomIf;
        XConfigureWindow(s.dpy(), a, CWStackMode, &ch);  // a occludes b: to the bottom
        ch.stack_mode = Opposite;
        XConfigureWindow(s.dpy(), a, CWStackMode, &ch);  // b occludes a: to the top
        ch.stack_mode = TopIf;
        ch.x = 130;
        XConfigureWindow(s.dpy(), b, CWX | CWStackMode, &ch);  // judged at the new place: not occluded
        XMoveWindow(s.dpy(), b, 130, 40);
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        XQueryTree(s.dpy(), p, &root, &parent, &children, &n);
        Lines out = s.take();
        std::string order = "tree";
        for (unsigned i = 0; i < n; ++i) order += " " + std::to_string(children[i] == a ? 0 : children[i] == b ? 1 : 2);
        XFree(children);
        out.push_back(order);
        return out;
    });
    // No change (TopIf, and a move to where the window is) sends nothing.
    EXPECT_EQ(lines, (Lines{"c0 Configure P A above B 0,0 50x50 bw0 or0",
                            "c0 Configure P A above None 0,0 50x50 bw0 or0",
                            "c0 Configure P A above C 0,0 50x50 bw0 or0",
                            "c0 Configure P B above None 130,40 50x50 bw0 or0", "tree 1 2 0"}));
}

TEST(XserverWindowEvents, DestroyReportsUnmapThenEveryInferiorBeforeItsParent) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        s.select(s.root(), SubstructureNotifyMask);
        Window a = s.make("A", s.root(), 0, 0, 60, 60, 0, kStructure);
        Window b = s.make("B", a, 0, 0, 30, 30, 0, kStructure);
        s.make("C", b, 0, 0, 10, 10, 0, StructureNotifyMask);
        s.make("D", a, 30, 30, 10, 10, 0, StructureNotifyMask);
        XMapSubwindows(s.dpy(), a);
        XMapWindow(s.dpy(), a);
        s.take();
        XDestroyWindow(s.dpy(), a);
        XDestroyWindow(s.dpy(), a);  // gone: BadWindow, nothing more
        return s.take();
    });
    EXPECT_EQ(lines.front(), "c0 Unmap A A fc0");
    EXPECT_LT(indexOf(lines, "c0 Destroy C C"), indexOf(lines, "c0 Destroy B B"));
    EXPECT_LT(indexOf(lines, "c0 Destroy A B"), indexOf(lines, "c0 Destroy A A"));
    EXPECT_LT(indexOf(lines, "c0 Destroy A D"), indexOf(lines, "c0 Destroy root A"));
    EXPECT_EQ(lines.back(), "c0 Destroy root A");
}

TEST(XserverWindowEvents, ReparentUnmapsMovesAndMapsAgain) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        Window p1 = s.make("P1", s.root(), 0, 0, 100, 100, 0, SubstructureNotifyMask);
        Window p2 = s.make("P2", s.root(), 200, 0, 100, 100, 0, SubstructureNotifyMask);
        Window w = s.make("W", p1, 10, 10, 20, 20, 2, StructureNotifyMask);
        XMapWindow(s.dpy(), w);
        XMapWindow(s.dpy(), p1);
        XMapWindow(s.dpy(), p2);
        s.take();
        XReparentWindow(s.dpy(), w, p2, 5, 6);
        return s.take();
    });
    EXPECT_EQ(lines, (Lines{"c0 Unmap W W fc0", "c0 Unmap P1 W fc0", "c0 Reparent W W to P2 5,6 or0",
                            "c0 Reparent P1 W to P2 5,6 or0", "c0 Reparent P2 W to P2 5,6 or0", "c0 Map W W or0",
                            "c0 Map P2 W or0"}));
}

TEST(XserverWindowEvents, VisibilityFollowsTheClipLists) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        Window a = s.make("A", s.root(), 10, 10, 100, 100, 0, VisibilityChangeMask);
        Window b = s.make("B", s.root(), 50, 50, 100, 100, 0, VisibilityChangeMask);
        Window cover = s.make("X", s.root(), 0, 0, 200, 200);
        XMapWindow(s.dpy(), a);
        XMapWindow(s.dpy(), b);
        XMapWindow(s.dpy(), cover);
        XUnmapWindow(s.dpy(), cover);
        XLowerWindow(s.dpy(), b);
        XUnmapWindow(s.dpy(), a);
        return s.take();
    });
    // Within one change, from the top of the stack down.
    EXPECT_EQ(lines, (Lines{"c0 Visibility A 0", "c0 Visibility B 0", "c0 Visibility A 1", "c0 Visibility B 2",
                            "c0 Visibility A 2", "c0 Visibility B 0", "c0 Visibility A 1", "c0 Visibility A 0",
                            "c0 Visibility B 1", "c0 Visibility B 0"}));
}

// Changes reach only part of the tree: children inside a covered window,
// a window far from the change (never reported), a window moved under
// another parent, restacking relative to a sibling and a destroyed cover.
TEST(XserverWindowEvents, VisibilityOfNestedAndDistantWindows) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        Window p = s.make("P", s.root(), 10, 10, 120, 120, 1, VisibilityChangeMask);
        Window c1 = s.make("C1", p, 5, 5, 50, 50, 0, VisibilityChangeMask);
        Window c2 = s.make("C2", p, 40, 40, 50, 50, 1, VisibilityChangeMask);
        Window far = s.make("F", s.root(), 400, 300, 60, 60, 0, VisibilityChangeMask);
        Window q = s.make("Q", s.root(), 200, 10, 100, 100, 0, VisibilityChangeMask);
        Window cover = s.make("X", s.root(), 0, 0, 70, 70);
        for (Window w : {c1, c2, p, far, q, cover}) XMapWindow(s.dpy(), w);
        XMoveWindow(s.dpy(), cover, 30, 30);
        XRaiseWindow(s.dpy(), c1);
        XWindowChanges above{};
        above.sibling = p;
        above.stack_mode = Below;
        XConfigureWindow(s.dpy(), q, CWSibling | CWStackMode, &above);
        XMoveWindow(s.dpy(), q, 60, 60);
        XReparentWindow(s.dpy(), c2, q, 0, 0);
        XDestroyWindow(s.dpy(), cover);
        XUnmapWindow(s.dpy(), p);
        return s.take();
    });
    EXPECT_EQ(lines, (Lines{"c0 Visibility P 0", "c0 Visibility C2 0", "c0 Visibility C1 1", "c0 Visibility F 0",
                            "c0 Visibility Q 0", "c0 Visibility P 1", "c0 Visibility C2 1", "c0 Visibility C1 2",
                            "c0 Visibility C1 1", "c0 Visibility Q 1", "c0 Visibility C2 2", "c0 Visibility P 0",
                            "c0 Visibility C1 0", "c0 Visibility Q 0", "c0 Visibility C2 0"}));
}

TEST(XserverWindowEvents, ColormapChangeIsReportedAsNew) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        Window w = s.make("W", s.root(), 0, 0, 10, 10, 0, ColormapChangeMask);
        Colormap cmap = XCreateColormap(s.dpy(), w, DefaultVisual(s.dpy(), 0), AllocNone);
        XSetWindowColormap(s.dpy(), w, cmap);
        XSetWindowColormap(s.dpy(), w, cmap);  // no change, no event
        XSetWindowColormap(s.dpy(), w, DefaultColormap(s.dpy(), 0));
        return s.take();
    });
    EXPECT_EQ(lines, (Lines{"c0 Colormap W new1 state0", "c0 Colormap W new1 state1"}));
}

}  // namespace
