// The raster-op reduction: every solid fill is dst = (dst & and) ^ xor, and
// the reduced kind says when that is a plain store or a plain xor.
#include <gtest/gtest.h>

#include "host/services.h"
#include "support/raster_model.h"

namespace em8::test {
namespace {

TEST(ReduceRasterOp, MatchesTheRasterFunctionOnEveryPixel) {
    const uint32_t fgs[] = {0x00, 0xff, 0x5a, 0x81, 0xffffff3c};
    const uint32_t masks[] = {~0u, 0xff, 0x0f, 0xa5, 0x00, 0xffffff00};
    for (int alu = 0; alu < 16; ++alu)
        for (uint32_t fg : fgs)
            for (uint32_t pm : masks) {
                uint32_t andMask = 0x12345678, xorMask = 0x9abcdef0;
                const int kind = cfbReduceRasterOp(alu, fg, pm, &andMask, &xorMask);
                SCOPED_TRACE(::testing::Message() << "alu " << alu << " fg " << std::hex << fg
                                                  << " pm " << pm);
                for (uint32_t d = 0; d < 256; ++d) {
                    const uint32_t wide = d | 0xabcd0000u;  // high bits must behave too
                    const uint32_t expected =
                        (modelAlu(alu, fg, wide) & pm) | (wide & ~pm);
                    ASSERT_EQ((wide & andMask) ^ xorMask, expected) << "dst " << d;
                }
                // Pixels are at most 8 bits deep: only the low byte of the
                // masks decides between a store, an xor and the general case.
                if ((andMask & 0xff) == 0)
                    EXPECT_EQ(kind, GXcopy);
                else if ((andMask & 0xff) == 0xff)
                    EXPECT_EQ(kind, GXxor);
                else
                    EXPECT_TRUE(kind != GXcopy && kind != GXxor) << kind;
            }
}

TEST(ReduceRasterOp, ClassifiesTheCommonCases) {
    struct Case {
        int alu;
        uint32_t fg, pm;
        int kind;
    } cases[] = {
        {GXcopy, 7, ~0u, GXcopy},      {GXclear, 7, ~0u, GXcopy},  {GXset, 7, ~0u, GXcopy},
        {GXcopyInverted, 7, ~0u, GXcopy}, {GXxor, 7, ~0u, GXxor},  {GXinvert, 7, ~0u, GXxor},
        {GXequiv, 7, ~0u, GXxor},      {GXnoop, 7, ~0u, GXxor},    {GXcopy, 7, 0x0f, GXset},
        {GXand, 7, ~0u, GXset},        {GXxor, 7, 0x0f, GXxor},    {GXcopy, 7, 0xff, GXcopy},
        {GXcopy, 7, 0x1ff, GXcopy},    {GXcopy, 7, 0xffffff00, GXxor},
    };
    for (const Case &c : cases) {
        uint32_t a, x;
        EXPECT_EQ(cfbReduceRasterOp(c.alu, c.fg, c.pm, &a, &x), c.kind)
            << "alu " << c.alu << " pm " << c.pm;
    }
}

}  // namespace
}  // namespace em8::test
