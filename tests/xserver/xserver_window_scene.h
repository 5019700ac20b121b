// Window-request scenes for the window tests: clients of one server, the
// windows a scene makes under names, and every event the clients get
// written as a line with those names, so that the same scene run on Xem8
// and on Xvfb can be compared line by line.
// GoogleTest before Xlib: Xlib's None macro would break it.
#pragma once

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/server_process.h"

namespace em8::test {

struct XErrorSeen {
    int code = 0;
    unsigned long value = 0;
    int major = 0;
};

class Scene {
public:
    // Connects `clients` clients to the display.
    Scene(const std::string &display, int clients);
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    Display *dpy(int client = 0) const { return clients_[static_cast<size_t>(client)]; }
    Window root() const { return DefaultRootWindow(clients_[0]); }

    // An InputOutput window with a background pixel, selecting mask for
    // the client (not mapped); synced.
    Window make(const std::string &name, Window parent, int x, int y, unsigned w, unsigned h, unsigned bw = 0,
                long mask = 0, int client = 0);
    void name(Window w, const std::string &n) { names_[w] = n; }
    // Synced: another client's requests come after it.
    void select(Window w, long mask, int client = 0) {
        XSelectInput(dpy(client), w, mask);
        XSync(dpy(client), False);
    }

    // Syncs every client and returns the events each got since, as lines
    // "c<client> <event>", client by client.
    std::vector<std::string> take();
    // The last protocol error of a client since the previous call (code 0:
    // none), after a sync.
    XErrorSeen error(int client = 0);
    // Closes a client's connection (its resources go) and waits until the
    // server has handled it.
    void close(int client);

    std::string describe(const XEvent &e) const;

private:
    std::string nameOf(Window w) const;
    std::vector<Display *> clients_;
    std::map<Window, std::string> names_;
};

// Runs the scene on Xem8 and, when Debian's Xvfb is installed, on an
// 8-bit Xvfb, and expects the same lines from both; returns Xem8's lines.
std::vector<std::string> runOnBoth(int clients, const std::function<std::vector<std::string>(Scene &)> &scene);

std::unique_ptr<ServerProcess> startServer(bool xvfb);

}  // namespace em8::test
