// Reduction of (raster function, foreground, plane mask) to one of three
// fill kinds.  Every solid fill is dst = (dst & and) ^ xor; when and is 0 the
// fill is a plain store of xor (GXcopy), when and is all ones a plain xor
// (GXxor); anything else is the general case.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"

namespace em8::cfb {

int reduceRasterOp(int alu, uint32_t fg, uint32_t planemask, uint32_t *andp, uint32_t *xorp) {
    uint32_t a = 0, x = 0;
    uint32_t spareAnd, spareXor;
    if (!andp) andp = &spareAnd;
    if (!xorp) xorp = &spareXor;
    switch (alu & 0xf) {
    case GXclear: a = 0, x = 0; break;
    case GXand: a = fg, x = 0; break;
    case GXandReverse: a = fg, x = fg; break;
    case GXcopy: a = 0, x = fg; break;
    case GXandInverted: a = ~fg, x = 0; break;
    case GXnoop: a = ~0u, x = 0; break;
    case GXxor: a = ~0u, x = fg; break;
    case GXor: a = ~fg, x = fg; break;
    case GXnor: a = ~fg, x = ~fg; break;
    case GXequiv: a = ~0u, x = ~fg; break;
    case GXinvert: a = ~0u, x = ~0u; break;
    case GXorReverse: a = ~fg, x = ~0u; break;
    case GXcopyInverted: a = 0, x = ~fg; break;
    case GXorInverted: a = fg, x = ~fg; break;
    case GXnand: a = fg, x = ~0u; break;
    case GXset: a = 0, x = ~0u; break;
    }
    // Planes outside the mask keep their value: and 1, xor 0.
    a |= ~planemask;
    x &= planemask;
    *andp = a;
    *xorp = x;
    // Pixels are at most 8 bits deep: planes above them decide nothing, so
    // a plane mask of 0x1ff is as full as 0xff.
    if ((a & 0xff) == 0) return GXcopy;
    if ((a & 0xff) == 0xff) return GXxor;
    return GXset;
}

}  // namespace em8::cfb

extern "C" int cfbReduceRasterOp(int rop, uint32_t fg, uint32_t pm, uint32_t *andp,
                                 uint32_t *xorp) {
    em8::cfb::CallRecord call("cfbReduceRasterOp", {rop, em8::cfb::asArg(fg), em8::cfb::asArg(pm)});
    return call.result(em8::cfb::reduceRasterOp(rop, fg, pm, andp, xorp));
}
