// The module's two shared GC vectors, slot by slot.  Several slots share
// one signature (PolyPoint and Polylines, PolyRectangle and PolyFillRect,
// PolyArc and PolyFillArc, the two glyph routines, DestroyGC and
// DestroyClip), so a routine in the wrong slot still compiles, and the
// drawing tests, which compare the target with the frame buffer, cannot
// see it: the frame buffer is wrong in the same way.
#include <gtest/gtest.h>

#include "em8to24.h"

namespace {

template <typename Proc>
const void *address(Proc proc) {
    return reinterpret_cast<const void *>(proc);
}

struct Slot {
    const char *name;
    const void *have;
    const void *want;
};

TEST(SharedVectors, OperationsHoldTheModulesEntriesAndTheHostRoutines) {
    const GCOps &ops = em8to24Ops;
    const Slot slots[] = {
        {"FillSpans", address(ops.FillSpans), address(em8to24GenFillSpans)},
        {"SetSpans", address(ops.SetSpans), address(em8to24SetSpans)},
        {"PutImage", address(ops.PutImage), address(em8to24PutImage)},
        {"CopyArea", address(ops.CopyArea), address(em8to24CopyArea)},
        {"CopyPlane", address(ops.CopyPlane), address(em8to24CopyPlane)},
        {"PolyPoint", address(ops.PolyPoint), address(miPolyPoint)},
        {"Polylines", address(ops.Polylines), address(miWideLine)},
        {"PolySegment", address(ops.PolySegment), address(miPolySegment)},
        {"PolyRectangle", address(ops.PolyRectangle), address(miPolyRectangle)},
        {"PolyArc", address(ops.PolyArc), address(miPolyArc)},
        {"FillPolygon", address(ops.FillPolygon), address(miFillPolygon)},
        {"PolyFillRect", address(ops.PolyFillRect), address(em8to24PolyFillRect)},
        {"PolyFillArc", address(ops.PolyFillArc), address(miPolyFillArc)},
        {"PolyText8", address(ops.PolyText8), address(miPolyText8)},
        {"PolyText16", address(ops.PolyText16), address(miPolyText16)},
        {"ImageText8", address(ops.ImageText8), address(miImageText8)},
        {"ImageText16", address(ops.ImageText16), address(miImageText16)},
        {"ImageGlyphBlt", address(ops.ImageGlyphBlt), address(miImageGlyphBlt)},
        {"PolyGlyphBlt", address(ops.PolyGlyphBlt), address(miPolyGlyphBlt)},
        {"PushPixels", address(ops.PushPixels), address(mfbPushPixels)},
        {"LineHelper", address(ops.LineHelper), nullptr},
    };
    for (const Slot &s : slots) EXPECT_EQ(s.have, s.want) << s.name;
    EXPECT_EQ(ops.devPrivate, 0) << "shared, never changed";
}

TEST(SharedVectors, FunctionsValidateThroughTheModuleAndLeaveTheRestToTheHost) {
    const GCFuncs &funcs = em8to24GCFuncs;
    const Slot slots[] = {
        {"ValidateGC", address(funcs.ValidateGC), address(em8to24ValidateGC)},
        {"ChangeGC", address(funcs.ChangeGC), address(miChangeGC)},
        {"CopyGC", address(funcs.CopyGC), address(miCopyGC)},
        {"DestroyGC", address(funcs.DestroyGC), address(miDestroyGC)},
        {"ChangeClip", address(funcs.ChangeClip), address(miChangeClip)},
        {"DestroyClip", address(funcs.DestroyClip), address(miDestroyClip)},
        {"CopyClip", address(funcs.CopyClip), address(miCopyClip)},
    };
    for (const Slot &s : slots) EXPECT_EQ(s.have, s.want) << s.name;
    EXPECT_EQ(funcs.devPrivate, 0);
}

}  // namespace
