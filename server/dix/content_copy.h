// Copying the contents of windows that a tree change moved, in the frame
// buffer, from where they were shown to where they are shown now.
#pragma once

#include <span>

#include "dix/clip.h"

namespace em8::server::dix {

// A window whose contents the change keeps: it moved, or changed size
// with this bit gravity (protocol numbering, 0 Forget to 10 Static).
struct KeptContents {
    WindowPtr win;
    int bitGravity;
};

// Copies what each kept window (and each child the change moved with it)
// showed before the change to where it shows it now, every source read
// before anything is written; tells the copy handler.  Returns the area
// that now holds copied pixels (screen coordinates).
Region copyKeptContents(const ClipUpdate &clips, std::span<const KeptContents> kept);

}  // namespace em8::server::dix
