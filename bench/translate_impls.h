// Implementations of one translation: every rectangle of a case, from the
// 8-bit frame to the same place of a 32-bit destination, through the
// case's table.  Each is set up once per case (images, surfaces, palettes)
// so that run() measures only the translation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "translate_cases.h"

namespace em8::bench {

class Translator {
public:
    virtual ~Translator() = default;
    virtual void run() = 0;
    // The destination, width × height words, row-major.
    virtual const std::vector<std::uint32_t> &destination() const = 0;
    // Bits of a destination word that carry colour (a library may set the
    // unused top byte).
    virtual std::uint32_t colourMask() const { return 0xffffffffu; }
};

// "em8" (translateRow per row), "em8_reference" (translateRowReference per
// row), "pixman" (a c8 image with an indexed palette composited SRC onto
// x8b8g8r8) and "sdl2" (an INDEX8 surface with a palette blitted onto
// XBGR8888).  Null for an unknown name.
std::unique_ptr<Translator> makeTranslator(const std::string &impl, const TranslateCase &c,
                                           const Frame &frame);
const std::vector<std::string> &translatorNames();

}  // namespace em8::bench
