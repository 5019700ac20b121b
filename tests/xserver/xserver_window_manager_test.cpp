// A window manager's view of the window requests: SubstructureRedirect
// turns other clients' map, configure and circulate requests into events
// for it, ResizeRedirect does the same for sizes, and a client's save-set
// and windows are dealt with when it goes.  Client 1 plays the manager,
// client 0 the application; every scene also runs on Xvfb.
#include "xserver_window_scene.h"

#include <X11/Xproto.h>

namespace {

using em8::test::runOnBoth;
using em8::test::Scene;
using Lines = std::vector<std::string>;

TEST(XserverWindowManager, RedirectTurnsRequestsIntoEventsForTheManager) {
    const Lines lines = runOnBoth(2, [](Scene &s) {
        s.select(s.root(), SubstructureRedirectMask | SubstructureNotifyMask, 1);
        Window w = s.make("W", s.root(), 10, 20, 30, 40, 1, StructureNotifyMask);
        s.take();
        XMapWindow(s.dpy(), w);
        XWindowChanges ch{};
        ch.width = 50;
        ch.stack_mode = Below;
        XConfigureWindow(s.dpy(), w, CWWidth | CWStackMode, &ch);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        Window menu = XCreateWindow(s.dpy(), s.root(), 0, 0, 5, 5, 0, CopyFromParent, InputOutput, CopyFromParent,
                                    CWOverrideRedirect, &a);
        s.name(menu, "M");
        XMapWindow(s.dpy(), menu);  // override-redirect: mapped at once
        Lines out = s.take();
        // The manager's own requests are not redirected.
        XMapWindow(s.dpy(1), w);
        XMoveWindow(s.dpy(1), w, 1, 2);
        for (const auto &l : s.take()) out.push_back(l);
        return out;
    });
    // W stays at the bottom: its above-sibling is None.
    EXPECT_EQ(lines, (Lines{"c1 MapRequest root W",
                            "c1 ConfigureRequest root W sib None 10,20 50x40 bw1 mode1 mask68",
                            "c1 Create root M 0,0 5x5 bw0 or1", "c1 Map root M or1", "c0 Map W W or0",
                            "c0 Configure W W above None 1,2 30x40 bw1 or0", "c1 Map root W or0",
                            "c1 Configure root W above None 1,2 30x40 bw1 or0"}));
}

TEST(XserverWindowManager, ResizeRedirectKeepsTheSizeAndMovesTheWindow) {
    const Lines lines = runOnBoth(2, [](Scene &s) {
        Window w = s.make("W", s.root(), 0, 0, 30, 40, 0, StructureNotifyMask);
        s.take();
        s.select(w, ResizeRedirectMask, 1);
        XMoveResizeWindow(s.dpy(), w, 5, 6, 70, 80);
        return s.take();
    });
    EXPECT_EQ(lines, (Lines{"c0 Configure W W above None 5,6 30x40 bw0 or0", "c1 ResizeRequest W 70x80"}));
}

TEST(XserverWindowManager, CirculateRequestGoesToTheManager) {
    const Lines lines = runOnBoth(2, [](Scene &s) {
        s.make("A", s.root(), 0, 0, 30, 30);
        s.make("B", s.root(), 10, 10, 30, 30);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        for (Window w : {s.make("A2", s.root(), 100, 0, 30, 30), s.make("B2", s.root(), 110, 10, 30, 30)}) {
            XChangeWindowAttributes(s.dpy(), w, CWOverrideRedirect, &a);
            XMapWindow(s.dpy(), w);
        }
        XSync(s.dpy(), False);
        s.select(s.root(), SubstructureRedirectMask, 1);
        s.select(s.root(), SubstructureNotifyMask, 0);
        XCirculateSubwindowsUp(s.dpy(), s.root());  // the lowest occluded: A2
        Lines out = s.take();
        XCirculateSubwindowsDown(s.dpy(1), s.root());  // the manager's own: the highest occluding, B2
        for (const auto &l : s.take()) out.push_back(l);
        return out;
    });
    EXPECT_EQ(lines, (Lines{"c1 CirculateRequest root A2 place0", "c0 Circulate root B2 place1"}));
}

TEST(XserverWindowManager, OnlyOneClientMaySelectRedirectOrButtonPress) {
    auto server = em8::test::startServer(false);
    ASSERT_TRUE(server);
    Scene s(server->displayName(), 3);
    s.select(s.root(), SubstructureRedirectMask, 1);
    EXPECT_EQ(s.error(1).code, 0);
    s.select(s.root(), SubstructureRedirectMask | SubstructureNotifyMask, 2);
    const auto e = s.error(2);
    EXPECT_EQ(e.code, BadAccess);
    EXPECT_EQ(e.major, X_ChangeWindowAttributes);
    Window w = s.make("W", s.root(), 0, 0, 5, 5, 0, ButtonPressMask);
    s.select(w, ButtonPressMask, 2);
    EXPECT_EQ(s.error(2).code, BadAccess);
    s.select(w, ButtonPressMask | ExposureMask, 0);  // the holder may change its own
    EXPECT_EQ(s.error(0).code, 0);
    // Nothing of the refused selection was kept.
    XWindowAttributes wa;
    XGetWindowAttributes(s.dpy(2), s.root(), &wa);
    EXPECT_EQ(wa.your_event_mask, 0);
    EXPECT_EQ(wa.all_event_masks, SubstructureRedirectMask);
}

// A manager reparents the application's window into its frame and puts it
// in its save-set; when the manager goes, the window returns to the root,
// mapped, and the frame is destroyed with its events.
TEST(XserverWindowManager, SaveSetRescuesWindowsWhenTheManagerGoes) {
    const Lines lines = runOnBoth(2, [](Scene &s) {
        Window w = s.make("W", s.root(), 10, 10, 30, 30, 1, StructureNotifyMask);
        s.select(s.root(), SubstructureNotifyMask, 0);
        Window frame = s.make("F", s.root(), 100, 100, 60, 60, 2, 0, 1);
        XReparentWindow(s.dpy(1), w, frame, 4, 5);
        XAddToSaveSet(s.dpy(1), w);
        XMapWindow(s.dpy(1), frame);
        XSync(s.dpy(1), False);
        s.take();
        s.close(1);
        return s.take();
    });
    EXPECT_EQ(lines, (Lines{"c0 Reparent W W to root 106,107 or0", "c0 Reparent root W to root 106,107 or0",
                            "c0 Map W W or0", "c0 Map root W or0", "c0 Unmap root F fc0",
                            "c0 Destroy root F"}));
}

TEST(XserverWindowManager, SaveSetRules) {
    auto server = em8::test::startServer(false);
    ASSERT_TRUE(server);
    Scene s(server->displayName(), 2);
    Window own = s.make("W", s.root(), 0, 0, 5, 5);
    XAddToSaveSet(s.dpy(), own);  // a client's own window
    auto e = s.error();
    EXPECT_EQ(e.code, BadMatch);
    EXPECT_EQ(e.major, X_ChangeSaveSet);
    XAddToSaveSet(s.dpy(1), 0x1fffff);
    e = s.error(1);
    EXPECT_EQ(e.code, BadWindow);
    EXPECT_EQ(e.value, 0x1fffffu);
}

}  // namespace
