// A transcript of what an Xlib client sees: replies, statuses, errors and
// events written as lines, with server-chosen ids replaced by names so
// that two servers given the same requests can be compared line by line.
// GoogleTest before this header: Xlib's None macro would break it.
#pragma once

#include <X11/Xlib.h>

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

namespace em8::test {

class XlibTranscript {
public:
    // Takes the display (closed by the destructor) and catches its errors.
    explicit XlibTranscript(Display *dpy);
    ~XlibTranscript();
    XlibTranscript(const XlibTranscript &) = delete;
    XlibTranscript &operator=(const XlibTranscript &) = delete;

    Display *display() const { return dpy_; }
    // Ids are written as these names (the root, the default colormap and
    // visual are named already).
    void name(unsigned long id, const std::string &as) { names_[id] = as; }
    std::string id(unsigned long value) const;

    // Appends a line, printf style.
    void line(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // A round trip (one that needs only the colormap requests), then one
    // line with the errors that came back since the last call.
    void errors(const std::string &label);
    // The events queued so far, one line each.
    void events(const std::string &label);

    const std::vector<std::string> &lines() const { return lines_; }

private:
    Display *dpy_;
    std::map<unsigned long, std::string> names_;
    std::vector<std::string> lines_;
};

}  // namespace em8::test
