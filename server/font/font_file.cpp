// Font files through FreeType: its PCF and BDF drivers give each encoded
// character's bitmap and metrics and the file's properties; the glyphs are
// converted here to the server's format (rows padded to 32 bits, least
// significant bit first) in a table indexed by 16-bit code.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <tuple>

#include "font/loaded_font.h"
#include "font/pcf_encoding.h"

namespace em8::font {
namespace {

// Larger files are not fonts of ours; the cap also bounds what a gzipped
// file may expand to.
constexpr std::size_t kMaxFileBytes = 64u << 20;
constexpr int kRowAlign = 4;

// The properties FreeType is asked for (it gives them by name only): the
// standard ones of the X logical font description, and those the usual
// font editors and converters add.
constexpr const char *kPropertyNames[] = {
    "FONTNAME_REGISTRY", "FOUNDRY", "FAMILY_NAME", "WEIGHT_NAME", "SLANT", "SETWIDTH_NAME",
    "ADD_STYLE_NAME", "PIXEL_SIZE", "POINT_SIZE", "RESOLUTION_X", "RESOLUTION_Y", "SPACING",
    "AVERAGE_WIDTH", "CHARSET_REGISTRY", "CHARSET_ENCODING", "MIN_SPACE", "NORM_SPACE",
    "MAX_SPACE", "END_SPACE", "AVG_CAPITAL_WIDTH", "AVG_LOWERCASE_WIDTH", "QUAD_WIDTH",
    "FIGURE_WIDTH", "SUPERSCRIPT_X", "SUPERSCRIPT_Y", "SUBSCRIPT_X", "SUBSCRIPT_Y",
    "SUPERSCRIPT_SIZE", "SUBSCRIPT_SIZE", "SMALL_CAP_SIZE", "UNDERLINE_POSITION",
    "UNDERLINE_THICKNESS", "STRIKEOUT_ASCENT", "STRIKEOUT_DESCENT", "ITALIC_ANGLE",
    "CAP_HEIGHT", "X_HEIGHT", "RELATIVE_SETWIDTH", "RELATIVE_WEIGHT", "WEIGHT", "RESOLUTION",
    "FONT", "FACE_NAME", "FULL_NAME", "COPYRIGHT", "NOTICE", "DESTINATION", "FONT_TYPE",
    "FONT_VERSION", "RASTERIZER_NAME", "RASTERIZER_VERSION", "RAW_ASCENT", "RAW_DESCENT",
    "AXIS_NAMES", "AXIS_LIMITS", "AXIS_TYPES", "FONT_ASCENT", "FONT_DESCENT", "DEFAULT_CHAR",
    "_GBDFED_INFO", "_XMBDFED_INFO", "_XFREE86_GLYPH_RANGES",
};

struct FreeTypeLibrary {
    FT_Library lib = nullptr;
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&lib)) lib = nullptr;
    }
    ~FreeTypeLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

FT_Library freeType() {
    static FreeTypeLibrary library;
    return library.lib;
}

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Face = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

bool readFile(const std::string &path, std::vector<unsigned char> &out, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "cannot open the file", false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return error = "cannot read the file", false;
    if (out.size() > kMaxFileBytes) return error = "file too large for a font", false;
    return true;
}

// Inflates a gzip stream; anything larger than kMaxFileBytes is refused.
bool gunzip(std::vector<unsigned char> &data, std::string &error) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return error = "cannot inflate", false;
    std::vector<unsigned char> out(std::min<std::size_t>(data.size() * 4 + 1024, kMaxFileBytes));
    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.total_out == out.size()) {
            if (out.size() >= kMaxFileBytes) break;
            out.resize(std::min(out.size() * 2, kMaxFileBytes));
        }
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        rc = inflate(&z, Z_NO_FLUSH);
    }
    out.resize(z.total_out);
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return error = "corrupt or oversized gzip data", false;
    data = std::move(out);
    return true;
}

struct Glyph {
    xCharInfo metrics{};
    std::vector<unsigned char> rows;  // padded rows, least significant bit first
};

bool fitsInt16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

bool inked(const Glyph &g, int row, int col) {
    std::size_t rowBytes = (static_cast<std::size_t>(g.metrics.rightSideBearing - g.metrics.leftSideBearing) + 31) / 32 * kRowAlign;
    return g.rows[static_cast<std::size_t>(row) * rowBytes + static_cast<std::size_t>(col) / 8] & (1u << (col % 8));
}

// The loaded glyph slot in the server's format, its metrics the bitmap's
// box; false when it is not a one-bit bitmap of sane metrics.
bool readSlot(FT_GlyphSlot slot, Glyph &out) {
    const FT_Bitmap &bm = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || bm.pixel_mode != FT_PIXEL_MODE_MONO ||
        bm.pitch < 0 || bm.width > 0x7fff || bm.rows > 0x7fff)
        return false;
    long lsb = slot->bitmap_left, ascent = slot->bitmap_top;
    long rsb = lsb + long{bm.width}, descent = long{bm.rows} - ascent;
    long width = slot->metrics.horiAdvance / 64;
    if (!fitsInt16(lsb) || !fitsInt16(rsb) || !fitsInt16(ascent) || !fitsInt16(descent) ||
        !fitsInt16(width))
        return false;
    out.metrics = {static_cast<int16_t>(lsb),     static_cast<int16_t>(rsb),
                   static_cast<int16_t>(width),   static_cast<int16_t>(ascent),
                   static_cast<int16_t>(descent), 0};
    std::size_t rowBytes = (bm.width + 31) / 32 * kRowAlign;
    out.rows.assign(rowBytes * bm.rows, 0);
    for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char *src = bm.buffer + static_cast<std::size_t>(r) * static_cast<unsigned>(bm.pitch);
        unsigned char *dst = out.rows.data() + r * rowBytes;
        for (unsigned c = 0; c < bm.width; ++c)
            if (src[c / 8] & (0x80u >> (c % 8))) dst[c / 8] |= static_cast<unsigned char>(1u << (c % 8));
    }
    return true;
}

// Cuts the glyph to its ink; a blank glyph keeps only its width.
void cropToInk(Glyph &g) {
    const xCharInfo m = g.metrics;
    int w = m.rightSideBearing - m.leftSideBearing, h = m.ascent + m.descent;
    int top = h, bottom = 0, left = w, right = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (inked(g, r, c)) {
                top = std::min(top, r), bottom = std::max(bottom, r + 1);
                left = std::min(left, c), right = std::max(right, c + 1);
            }
    Glyph out;
    out.metrics = {0, 0, m.characterWidth, 0, 0, 0};
    if (top < bottom) {
        out.metrics = {static_cast<int16_t>(m.leftSideBearing + left),
                       static_cast<int16_t>(m.leftSideBearing + right), m.characterWidth,
                       static_cast<int16_t>(m.ascent - top), static_cast<int16_t>(bottom - m.ascent), 0};
        std::size_t rowBytes = static_cast<std::size_t>(right - left + 31) / 32 * kRowAlign;
        out.rows.assign(rowBytes * static_cast<std::size_t>(bottom - top), 0);
        for (int r = top; r < bottom; ++r)
            for (int c = left; c < right; ++c)
                if (inked(g, r, c))
                    out.rows[static_cast<std::size_t>(r - top) * rowBytes + static_cast<std::size_t>(c - left) / 8] |=
                        static_cast<unsigned char>(1u << ((c - left) % 8));
    }
    g = std::move(out);
}

// Terminal fonts store every glyph in the whole character cell; a real
// server reports their characters' ink boxes instead (the same pixels).
bool cellPadded(const std::vector<std::pair<uint16_t, Glyph>> &chars) {
    auto box = [](const xCharInfo &m) {
        return std::tuple(m.leftSideBearing, m.rightSideBearing, m.ascent, m.descent);
    };
    return std::all_of(chars.begin(), chars.end(),
                       [&](const auto &c) { return box(c.second.metrics) == box(chars.front().second.metrics); });
}

std::vector<server::FontProperty> readProperties(FT_Face face) {
    std::vector<server::FontProperty> props;
    for (const char *name : kPropertyNames) {
        BDF_PropertyRec p{};
        if (FT_Get_BDF_Property(face, name, &p)) continue;
        server::FontProperty prop;
        prop.name = name;
        switch (p.type) {
        case BDF_PROPERTY_TYPE_ATOM:
            prop.isString = true;
            prop.text = p.u.atom ? p.u.atom : "";
            break;
        case BDF_PROPERTY_TYPE_INTEGER: prop.value = static_cast<uint32_t>(p.u.integer); break;
        case BDF_PROPERTY_TYPE_CARDINAL: prop.value = p.u.cardinal; break;
        default: continue;
        }
        props.push_back(std::move(prop));
    }
    return props;
}

std::optional<uint32_t> integerProperty(const std::vector<server::FontProperty> &props,
                                        std::string_view name) {
    for (const auto &p : props)
        if (p.name == name && !p.isString) return p.value;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<LoadedFont> loadFontFile(const std::string &path, std::string &error) {
    std::vector<unsigned char> data;
    if (!readFile(path, data, error)) return nullptr;
    if (data.size() >= 2 && data[0] == 0x1f && data[1] == 0x8b && !gunzip(data, error))
        return nullptr;
    if (!freeType()) return error = "FreeType did not start", nullptr;

    FT_Face raw = nullptr;
    if (FT_New_Memory_Face(freeType(), data.data(), static_cast<FT_Long>(data.size()), 0, &raw))
        return error = "not a font FreeType can read", nullptr;
    Face face(raw);
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes < 1 || FT_Select_Size(face.get(), 0))
        return error = "not a bitmap font", nullptr;
    if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face.get(), face->charmaps[0]);
    if (!face->charmap) return error = "no character encoding", nullptr;

    // Every encoded character; the drivers number the file's codes as
    // byte1 * 256 + byte2.
    std::vector<std::pair<uint16_t, Glyph>> chars;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face.get(), &index); index != 0 && code <= 0xffff;
         code = FT_Get_Next_Char(face.get(), code, &index)) {
        Glyph g;
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_DEFAULT) || !readSlot(face->glyph, g))
            return error = "unreadable glyph " + std::to_string(code), nullptr;
        chars.emplace_back(static_cast<uint16_t>(code), std::move(g));
    }
    if (chars.empty()) return error = "no characters", nullptr;
    if (cellPadded(chars))
        for (auto &c : chars) cropToInk(c.second);

    auto font = std::make_unique<LoadedFont>();
    font->info.properties = readProperties(face.get());
    font->info.fontAscent = static_cast<int16_t>(std::clamp<long>(face->size->metrics.ascender / 64, INT16_MIN, INT16_MAX));
    font->info.fontDescent = static_cast<int16_t>(std::clamp<long>(-face->size->metrics.descender / 64, INT16_MIN, INT16_MAX));

    // The default character as the file declares it: a BDF property, or a
    // field of the PCF encoding table; else the first character.
    std::optional<PcfEncoding> pcf = pcfEncoding(data);
    uint16_t defaultChar = chars.front().first;
    if (auto d = integerProperty(font->info.properties, "DEFAULT_CHAR"); d && *d <= 0xffff)
        defaultChar = static_cast<uint16_t>(*d);
    else if (pcf)
        defaultChar = pcf->defaultChar;
    font->info.defaultChar = defaultChar;

    // The glyph table spans the codes from the first to the last character.
    uint16_t firstChar = chars.front().first, lastChar = chars.back().first;
    for (const auto &c : chars) firstChar = std::min(firstChar, c.first), lastChar = std::max(lastChar, c.first);
    std::size_t bitBytes = 0;
    for (const auto &c : chars) bitBytes += c.second.rows.size();
    font->glyphs.assign(static_cast<std::size_t>(lastChar - firstChar) + 1, CharInfoRec{});
    font->bits.resize(bitBytes);
    std::size_t at = 0;
    for (const auto &[code, g] : chars) {
        CharInfoRec &ci = font->glyphs[code - firstChar];
        ci.metrics = g.metrics;
        std::copy(g.rows.begin(), g.rows.end(), font->bits.begin() + static_cast<std::ptrdiff_t>(at));
        ci.bits = g.rows.empty() ? nullptr : font->bits.data() + at;
        at += g.rows.size();
    }
    FontRec &rec = font->rec;
    rec.ascent = font->info.fontAscent;
    rec.descent = font->info.fontDescent;
    rec.firstChar = firstChar;
    rec.lastChar = lastChar;
    rec.defaultChar = defaultChar;
    rec.glyphs = font->glyphs.data();
    // A PCF file's matrix as it declares it, when that is a matrix.
    bool declared = pcf && pcf->firstCol <= pcf->lastCol && pcf->firstRow <= pcf->lastRow &&
                    pcf->lastRow <= 0xff && (pcf->lastRow == 0 || pcf->lastCol <= 0xff);
    if (declared) {
        font->info.minByte1 = static_cast<uint8_t>(pcf->firstRow);
        font->info.maxByte1 = static_cast<uint8_t>(pcf->lastRow);
        font->info.minCharOrByte2 = pcf->firstCol;
        font->info.maxCharOrByte2 = pcf->lastCol;
    }
    describeGlyphs(rec, font->info, declared);
    rec.minbounds = font->info.minBounds;
    rec.maxbounds = font->info.maxBounds;
    return font;
}

}  // namespace em8::font
