/*
 * Performs one and the same table lookup through the module's row loops, a pixman composite or an
 * SDL blit, behind a common interface. makeTranslator picks the class by name; the library classes
 * convert the table to a palette and wrap the frame's pixels in their constructors, without
 * copying them. run() then walks the case's rectangles and writes into a buffer the translator
 * owns, which destination() exposes for comparison. Translators refer to the case and the frame's
 * pixels, so both must outlive them.
 */
#include "translate_impls.h"

#include <SDL.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>

#include "translate/translate.h"

namespace em8::bench {

namespace {

using RowLoop = void (*)(const std::uint8_t *, std::uint32_t *, int, const std::uint32_t *);

// The module's loop, called once per row as its span translation does.
class RowTranslator : public Translator {
public:
    // The destination starts as zeros and pixels outside the rectangles stay so, which lets whole
    // buffers be compared between translators.
    RowTranslator(RowLoop loop, const TranslateCase &c, const Frame &f)
        : loop_(loop),
          case_(c),
          frame_(f),
          dst_(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height)) {}

    void run() override {
        const std::uint8_t *src = frame_.src.data();
        std::uint32_t *dst = dst_.data();
        const std::uint32_t *table = frame_.table.data();
        // Source rows advance by the stride, destination rows by the width. At (3, 2) in a frame 5
        // wide with stride 8, reading starts at byte 2 * 8 + 3 = 19 and writing at word 2 * 5 + 3
        // = 13.
        for (const Rect &r : case_.rects)
            for (int y = r.y; y < r.y + r.height; ++y)
                loop_(src + static_cast<std::size_t>(y) * frame_.srcStride + r.x,
                      dst + static_cast<std::size_t>(y) * case_.width + r.x, r.width, table);
    }
    const std::vector<std::uint32_t> &destination() const override { return dst_; }

private:
    RowLoop loop_;
    const TranslateCase &case_;
    const Frame &frame_;
    std::vector<std::uint32_t> dst_;
};

// Exits rather than returns, so run() and the destructors can rely on both images or surfaces
// being there.
[[noreturn]] void setupFailed(const char *what) {
    std::fprintf(stderr, "benchmark setup failed: %s\n", what);
    std::exit(1);
}

class PixmanTranslator : public Translator {
public:
    PixmanTranslator(const TranslateCase &c, const Frame &f)
        : case_(c),
          dst_(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height)),
          indexed_(std::make_unique<pixman_indexed_t>()) {
        // Marks a colour palette. The inverse map, ent, stays zero from make_unique: pixman needs
        // it only to store into an indexed image, and this one is only read.
        indexed_->color = 1;
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t t = f.table[static_cast<std::size_t>(i)];
            const std::uint32_t r = t & 0xff, g = (t >> 8) & 0xff, b = (t >> 16) & 0xff;
            // Red moves from the low byte to bits 16-23 and blue the other way: table word
            // 0x00332211 becomes 0xff112233.
            indexed_->rgba[i] = 0xff000000u | r << 16 | g << 8 | b;  // a8r8g8b8
        }
        // pixman only reads the source; its interface is not const.
        src_ = pixman_image_create_bits(
            PIXMAN_c8, c.width, c.height,
            reinterpret_cast<std::uint32_t *>(const_cast<std::uint8_t *>(f.src.data())),
            f.srcStride);
        // This format has red in the low byte, so results come out in the table's layout. The
        // image writes straight into dst_, whose storage must therefore never be reallocated.
        dstImage_ =
            pixman_image_create_bits(PIXMAN_x8b8g8r8, c.width, c.height, dst_.data(), c.width * 4);
        if (!src_ || !dstImage_) setupFailed("pixman images");
        pixman_image_set_indexed(src_, indexed_.get());
    }
    // Runs before the members are destroyed, so the images go while the buffer and palette they
    // point to still exist.
    ~PixmanTranslator() override {
        pixman_image_unref(src_);
        pixman_image_unref(dstImage_);
    }

    void run() override {
        // SRC overwrites the destination without blending, and source and destination offsets are
        // equal, so each rectangle keeps its place.
        for (const Rect &r : case_.rects)
            pixman_image_composite32(PIXMAN_OP_SRC, src_, nullptr, dstImage_, r.x, r.y, 0, 0, r.x,
                                     r.y, r.width, r.height);
    }
    const std::vector<std::uint32_t> &destination() const override { return dst_; }
    std::uint32_t colourMask() const override { return 0x00ffffffu; }

private:
    const TranslateCase &case_;
    std::vector<std::uint32_t> dst_;
    // pixman keeps this pointer instead of copying the palette, so it must live as long as src_.
    std::unique_ptr<pixman_indexed_t> indexed_;
    pixman_image_t *src_ = nullptr;
    pixman_image_t *dstImage_ = nullptr;
};

// Software surfaces need no SDL_Init.
class SdlTranslator : public Translator {
public:
    SdlTranslator(const TranslateCase &c, const Frame &f)
        : case_(c), dst_(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height)) {
        src_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t *>(f.src.data()), c.width,
                                                  c.height, 8, f.srcStride, SDL_PIXELFORMAT_INDEX8);
        // SDL names the format by the packed 32-bit value, so red is in the low byte, as in the
        // table.
        dstSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(dst_.data(), c.width, c.height, 32,
                                                         c.width * 4, SDL_PIXELFORMAT_XBGR8888);
        if (!src_ || !dstSurface_) setupFailed(SDL_GetError());
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t t = f.table[static_cast<std::size_t>(i)];
            // The casts keep the low eight bits: 0x00332211 gives red 0x11, green 0x22, blue 0x33.
            colours[i] = {static_cast<Uint8>(t), static_cast<Uint8>(t >> 8),
                          static_cast<Uint8>(t >> 16), 255};
        }
        // SDL copies the entries into the surface's palette, so the local array may go out of
        // scope.
        if (SDL_SetPaletteColors(src_->format->palette, colours, 0, 256) != 0)
            setupFailed(SDL_GetError());
        // Makes the blit a plain conversion that replaces the destination pixels.
        SDL_SetSurfaceBlendMode(src_, SDL_BLENDMODE_NONE);
    }
    ~SdlTranslator() override {
        SDL_FreeSurface(src_);
        SDL_FreeSurface(dstSurface_);
    }

    void run() override {
        for (const Rect &r : case_.rects) {
            SDL_Rect from{r.x, r.y, r.width, r.height};
            SDL_Rect to{r.x, r.y, r.width, r.height};  // SDL writes the clipped rectangle back
            // The first blit after a palette change also builds SDL's colour map, so a first run
            // costs more than later ones.
            SDL_BlitSurface(src_, &from, dstSurface_, &to);
        }
    }
    const std::vector<std::uint32_t> &destination() const override { return dst_; }
    std::uint32_t colourMask() const override { return 0x00ffffffu; }

private:
    const TranslateCase &case_;
    std::vector<std::uint32_t> dst_;
    SDL_Surface *src_ = nullptr;
    SDL_Surface *dstSurface_ = nullptr;
};

}  // namespace

const std::vector<std::string> &translatorNames() {
    // A name added here needs a branch in makeTranslator as well, which otherwise returns null for
    // it.
    static const std::vector<std::string> names = {"em8", "em8_reference", "pixman", "sdl2"};
    return names;
}

std::unique_ptr<Translator> makeTranslator(const std::string &impl, const TranslateCase &c,
                                           const Frame &frame) {
    // Both row variants share one class and differ only in the function pointer, so the cost of
    // walking rows and calling is the same for each.
    if (impl == "em8") return std::make_unique<RowTranslator>(translateRow, c, frame);
    if (impl == "em8_reference")
        return std::make_unique<RowTranslator>(translateRowReference, c, frame);
    if (impl == "pixman") return std::make_unique<PixmanTranslator>(c, frame);
    if (impl == "sdl2") return std::make_unique<SdlTranslator>(c, frame);
    return nullptr;
}

}  // namespace em8::bench
