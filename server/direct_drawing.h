// Direct drawing past a translating layer: the renderer's fast routines
// write the 8-bit frame buffer themselves only while the GC's FillSpans
// slot does nothing but call the renderer's filler.  A layer that wraps
// that slot says, through its test, when it only forwards.
#pragma once

#include "host/gc.h"

namespace em8::draw {

// Lets direct drawing past the wrapper whenever onlyForwards() holds.  Up
// to a handful of wrappers; registering one again replaces its test.
void letDirectDrawingPast(FillSpansProc wrapper, bool (*onlyForwards)());

}  // namespace em8::draw
