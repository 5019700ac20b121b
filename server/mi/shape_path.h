// Which routines draw: the fast ones (written straight into the frame
// buffer, or handed to FillSpans row by row, where the request allows), or
// always the general ones they are tested against.  Tests switch it; the
// server draws on one thread.
#pragma once

namespace em8::draw {

enum class ShapePath { fast, reference };
inline ShapePath &shapePath() {
    static ShapePath path = ShapePath::fast;
    return path;
}

}  // namespace em8::draw
