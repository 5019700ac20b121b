// A well-behaved Xlib client that hostile clients must leave alone: a
// mapped window with a child of another colour, its pixels read back at the
// start; expectIntact() checks that the window is still there, viewable,
// its size and every pixel unchanged.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace em8::test {

class Survivor {
public:
    explicit Survivor(const std::string &display);
    ~Survivor();
    Survivor(const Survivor &) = delete;
    Survivor &operator=(const Survivor &) = delete;

    bool connected() const { return dpy_ != nullptr; }
    // The window's pixels (border included, read from the root).
    std::vector<unsigned long> pixels() const;
    // White, black and the borders: a change of any shows.
    bool patterned() const;
    // Still there, still viewable, still looking the same (gtest checks).
    void expectIntact() const;
    // The root's children.
    int children() const;
    Display *display() const { return dpy_; }
    Window window() const { return window_; }

private:
    Display *dpy_;
    Window window_ = 0;
    std::vector<unsigned long> pixels_;
};

}  // namespace em8::test
