// A well-behaved Xlib client that hostile clients must leave alone: a
// mapped window with a child of another colour, its pixels read back at the
// start; expectIntact() checks that the window is still there, viewable,
// its size and every pixel unchanged.
#pragma once

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "support/server_process.h"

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
    // The root's children once they are `expected`, or after `ms`
    // milliseconds: connections closed by other clients end in the server
    // in its own time.
    int childrenSettlingAt(int expected, int ms = 5000) const;
    Display *display() const { return dpy_; }
    Window window() const { return window_; }

private:
    Display *dpy_;
    Window window_ = 0;
    std::vector<unsigned long> pixels_;
};

// A test with its own Xem8 (200x150) and the survivor on it; at the end the
// server must be alive and the survivor intact.
class ServerWithSurvivor : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<Survivor> survivor_;
};

}  // namespace em8::test
