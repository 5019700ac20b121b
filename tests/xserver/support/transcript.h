// A readable record of what an Xlib client sees (replies, errors, events),
// with windows and atoms by name, so that the same scenario run against
// Xem8 and against Debian's Xvfb can be compared line by line.
// GoogleTest before Xlib: include this after <gtest/gtest.h>.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <sstream>
#include <string>

namespace em8::test {

class Transcript {
public:
    explicit Transcript(Display *display);
    ~Transcript();
    Transcript(const Transcript &) = delete;
    Transcript &operator=(const Transcript &) = delete;

    Display *display() const { return display_; }
    // Windows are shown by the names given here (the roots are "root").
    void name(Window w, const std::string &n) { names_[w] = n; }
    std::string window(Window w) const;
    std::string atom(Atom a) const;

    // A line of the record.
    std::ostream &line() { return out_; }
    // Waits for the server; records and returns the error code of the
    // requests since the last check (0: none).
    int check(const std::string &what);
    // Records every event that arrived, in order.
    void events();
    std::string text() const { return out_.str(); }

private:
    Display *display_;
    std::map<Window, std::string> names_;
    std::ostringstream out_;
};

// The scenario run on both servers, or only Xem8 when Xvfb is missing:
// returns the transcripts (Xem8's first; the second empty without Xvfb).
struct TwoTranscripts {
    std::string xem8, xvfb;
    bool haveXvfb = false;
};
TwoTranscripts runOnBoth(const std::string &screen, void (*scenario)(Display *, Transcript &));

}  // namespace em8::test
