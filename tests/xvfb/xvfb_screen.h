// A real 8-bit X server as a reference: Xvfb started on a free display
// (it picks one and tells it through -displayfd), an Xlib connection to it,
// and a depth-8 pixmap that every request is drawn into.  The server is
// stopped by its process id when the object goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xvfb/draw_request.h"

namespace em8::test {

class XvfbScreen {
public:
    // Starts `Xvfb -screen 0 WxHx8`; check ok() (and why() when not).
    XvfbScreen(int width, int height);
    ~XvfbScreen();
    XvfbScreen(const XvfbScreen &) = delete;
    XvfbScreen &operator=(const XvfbScreen &) = delete;

    bool ok() const { return connection_ != nullptr; }
    const std::string &why() const { return why_; }

    // Clears the pixmap to 0, draws the requests one after the other, and
    // returns the pixmap's pixels row by row, width × height bytes.
    std::vector<uint8_t> draw(const std::vector<DrawRequest> &requests);

private:
    struct Connection;
    void start(int width, int height);
    void stop();
    void drawOne(const DrawRequest &r);

    int width_, height_;
    int pid_ = -1;
    std::string why_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace em8::test
