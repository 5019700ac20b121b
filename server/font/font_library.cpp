// The font path, the open fonts (shared by file, counted), and the names
// the listing requests report.  One library per process, as there is one
// font path per server.
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "font/font_directory.h"
#include "font/font_names.h"
#include "font/loaded_font.h"
#include "server.h"

namespace em8::server {
namespace {

using font::FontDirectory;
using font::LoadedFont;

constexpr std::string_view kBuiltins = "built-ins";
// The built-in font's names; "fixed" is what clients fall back on.
constexpr std::string_view kBuiltinNames[] = {
    "-builtin-fixed-medium-r-normal--13-120-75-75-c-60-iso8859-1", "fixed"};
// Aliases of aliases are followed this deep; a loop ends here.
constexpr int kMaxAliasDepth = 8;
// Longer names and patterns match nothing, as on real servers: a listing
// could not carry such a name anyway (its STRs hold 255 bytes).
constexpr std::size_t kMaxNameBytes = 255;

// Where the system's bitmap font packages put their directories.
constexpr const char *kSystemFontDirs[] = {
    "/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/cyrillic", "/usr/share/fonts/X11/100dpi",
    "/usr/share/fonts/X11/75dpi"};

struct PathElement {
    std::string text;                  // as given
    std::optional<FontDirectory> dir;  // empty for the built-ins
};

// Nothing comes back when the directory cannot be read, which setPath turns into BadValue for the
// whole path.
std::optional<PathElement> readElement(const std::string &text) {
    if (text == kBuiltins) return PathElement{text, std::nullopt};
    auto dir = FontDirectory::read(text);
    if (!dir) return std::nullopt;
    return PathElement{text, std::move(dir)};
}

// What a name resolves to: a font file, or the built-in font.
struct Resolved {
    std::string file;  // empty: the built-in font
    std::string name;  // the font's own name, past any alias
};

std::vector<FontProperty> builtinProperties() {
    auto text = [](const char *name, const char *value) { return FontProperty{name, true, value, 0}; };
    auto number = [](const char *name, uint32_t value) { return FontProperty{name, false, {}, value}; };
    return {text("FONT", kBuiltinNames[0].data()), text("FOUNDRY", "builtin"),
            text("FAMILY_NAME", "fixed"), number("PIXEL_SIZE", 13), number("POINT_SIZE", 120),
            text("SPACING", "C"), text("CHARSET_REGISTRY", "ISO8859"),
            text("CHARSET_ENCODING", "1"), number("DEFAULT_CHAR", BuiltinFont()->defaultChar)};
}

// A file's font is loaded once however many names lead to it. byFile_ owns it and counts its
// users, byFont_ leads from the pointer callers hold back to the file, and the two gain and lose
// entries together. The built-in font is in neither, so it is never counted or freed here. The
// path only decides what names resolve to; fonts already open outlive a change of it.
class FontLibrary {
public:
    FontLibrary() {
        builtinInfo_.properties = builtinProperties();
        // describeGlyphs works out the bounds and ranges from the glyphs but leaves the default
        // character, ascent and descent alone, so they are copied here.
        const FontRec &b = *BuiltinFont();
        font::describeGlyphs(b, builtinInfo_);
        builtinInfo_.defaultChar = b.defaultChar;
        builtinInfo_.fontAscent = b.ascent;
        builtinInfo_.fontDescent = b.descent;
        setPath(DefaultFontPath());
    }

    std::vector<std::string> path() const {
        std::vector<std::string> out;
        for (const auto &e : path_) out.push_back(e.text);
        return out;
    }

    FontStatus setPath(std::span<const std::string> elements) {
        // This cannot recurse again, because the default path always holds at least the built-ins.
        if (elements.empty()) return setPath(DefaultFontPath());
        // The new path is built aside, so an element that cannot be read leaves the old path and
        // the cached information as they were.
        std::vector<PathElement> next;
        for (const std::string &text : elements) {
            auto e = readElement(text);
            if (!e) return FontStatus::BadValue;
            next.push_back(std::move(*e));
        }
        path_ = std::move(next);
        infoCache_.clear();
        return FontStatus::Success;
    }

    OpenFontResult open(std::string_view name) {
        if (name.size() > kMaxNameBytes) return {nullptr, FontStatus::BadName};
        auto target = resolve(font::lowered(name), 0);
        if (!target) return {nullptr, FontStatus::BadName};
        if (target->file.empty()) return {BuiltinFont(), FontStatus::Success};
        // Opening an alias and then its font gives the same pointer twice with refs at 2, and it
        // takes two closes to free it.
        if (auto it = byFile_.find(target->file); it != byFile_.end()) {
            ++it->second.refs;
            return {&it->second.font->rec, FontStatus::Success};
        }
        std::string why;
        std::unique_ptr<LoadedFont> loaded = font::loadFontFile(target->file, why);
        // A name the path has whose file exists but is no font: the server
        // could not make the font, which real servers report as BadAlloc.
        std::error_code ec;
        if (!loaded) return {nullptr, std::filesystem::exists(target->file, ec) ? FontStatus::BadAlloc : FontStatus::BadName};
        // The pointer is taken before the owner moves into the map; moving a unique_ptr does not
        // move the font, so it stays valid.
        FontPtr f = &loaded->rec;
        byFile_.emplace(target->file, OpenRecord{std::move(loaded), 1});
        byFont_.emplace(f, target->file);
        return {f, FontStatus::Success};
    }

    // Pointers that are not in byFont_, the built-in font among them, are ignored.
    void reference(FontPtr f) {
        if (auto it = byFont_.find(f); it != byFont_.end()) ++byFile_.at(it->second).refs;
    }

    void close(FontPtr f) {
        auto it = byFont_.find(f);
        if (it == byFont_.end()) return;
        auto rec = byFile_.find(it->second);
        if (--rec->second.refs > 0) return;
        // This frees the font, so f dangles from here on; the other entry goes by its iterator,
        // without touching the font.
        byFile_.erase(rec);
        byFont_.erase(it);
    }

    // For a font from a file the result lives inside the font and is gone after its last close. An
    // unknown pointer gives null.
    const FontInfo *info(FontPtr f) const {
        if (f == BuiltinFont()) return &builtinInfo_;
        auto it = byFont_.find(f);
        return it == byFont_.end() ? nullptr : &byFile_.at(it->second).font->info;
    }

    std::vector<std::string> list(std::string_view pattern, std::size_t maxNames) const {
        std::string p = font::lowered(pattern);
        std::vector<std::string> names;
        if (pattern.size() > kMaxNameBytes) return names;
        std::unordered_set<std::string> seen;
        // A name enters seen only once it matches and there is room, so a name found in several
        // directories is listed once, at its first place on the path.
        auto take = [&](const std::string &name) {
            if (names.size() < maxNames && font::matchesPattern(p, name) && seen.insert(name).second)
                names.push_back(name);
        };
        for (const auto &e : path_) {
            if (!e.dir) {
                for (std::string_view n : kBuiltinNames) take(std::string(n));
                continue;
            }
            for (const auto &f : e.dir->fonts()) take(f.name);
            // An alias is listed only when it leads to a font.
            for (const auto &a : e.dir->aliases())
                if (font::matchesPattern(p, a.name) && resolve(a.target, 1)) take(a.name);
        }
        return names;
    }

    // An alias that a wildcard matched is reported under the name of its
    // font, as real servers do; one named exactly, under its own.
    std::vector<FontNameInfo> listWithInfo(std::string_view pattern, std::size_t maxNames) {
        std::vector<FontNameInfo> out;
        const bool wild = font::hasWildcards(pattern);
        // The list is taken without a limit because names whose file cannot be read drop out
        // below. With maxNames 1 and an unreadable first match, the second is still reported.
        for (std::string &name : list(pattern, SIZE_MAX)) {
            if (out.size() >= maxNames) break;
            auto target = resolve(name, 0);
            if (!target) continue;
            if (const FontInfo *i = infoOf(*target)) out.push_back({wild ? target->name : std::move(name), *i});
        }
        return out;
    }

private:
    // refs is at least 1 while the record is in the map: one for the open that loaded the font,
    // and one for each later open or reference.
    struct OpenRecord {
        std::unique_ptr<LoadedFont> font;
        int refs;
    };

    // The first path element that knows the name decides, and within a directory a font goes
    // before an alias. An alias target is looked up from the start of the path again, not just in
    // the alias's own directory, and if it leads nowhere later elements are not tried. Starting at
    // depth 0, eight aliases are followed; a ninth gives nothing.
    std::optional<Resolved> resolve(const std::string &name, int depth) const {
        for (const auto &e : path_) {
            if (!e.dir) {
                // The name serves as the pattern here, so "f*d" also finds the built-in font.
                // Whichever name matched, the long one is reported as the font's own.
                for (std::string_view n : kBuiltinNames)
                    if (font::matchesPattern(name, n)) return Resolved{{}, std::string(kBuiltinNames[0])};
                continue;
            }
            if (const auto *f = e.dir->findFont(name)) return Resolved{f->file, f->name};
            if (const auto *a = e.dir->findAlias(name))
                return depth < kMaxAliasDepth ? resolve(a->target, depth + 1) : std::nullopt;
        }
        return std::nullopt;
    }

    // A listed name's information: from the open font, or read once and
    // kept until the path changes.
    const FontInfo *infoOf(const Resolved &target) {
        if (target.file.empty()) return &builtinInfo_;
        // An open font already holds its information, which saves reading the file again.
        if (auto it = byFile_.find(target.file); it != byFile_.end()) return &it->second.font->info;
        auto cached = infoCache_.find(target.file);
        if (cached == infoCache_.end()) {
            std::string why;
            auto loaded = font::loadFontFile(target.file, why);
            // A file that fails to load is cached as empty, so later listings do not try it again.
            std::optional<FontInfo> i;
            // Only the information is kept; the glyphs go when loaded leaves scope.
            if (loaded) i = std::move(loaded->info);
            cached = infoCache_.emplace(target.file, std::move(i)).first;
        }
        // Map entries do not move when others are added, so this pointer holds until setPath
        // clears the cache.
        return cached->second ? &*cached->second : nullptr;
    }

    std::vector<PathElement> path_;
    std::map<std::string, OpenRecord> byFile_;
    std::unordered_map<FontPtr, std::string> byFont_;
    std::map<std::string, std::optional<FontInfo>> infoCache_;  // unreadable files: empty
    FontInfo builtinInfo_;
};

FontLibrary &library() {
    // Built on first use. Callers inside guarded reach it from their lambda, so running out of
    // memory while it is built is caught as well.
    static FontLibrary lib;
    return lib;
}

// The library's failures reach callers as the protocol's errors.
template <class F, class R>
R guarded(F &&f, R onAllocFailure) {
    // Only a failed allocation is translated; other exceptions pass through to the caller.
    try {
        return f();
    } catch (const std::bad_alloc &) {
        return onAllocFailure;
    }
}

}  // namespace

std::vector<std::string> DefaultFontPath() {
    std::vector<std::string> path;
    for (const char *dir : kSystemFontDirs) {
        std::error_code ec;
        // The error_code form reports a directory that is missing or cannot be examined as false
        // instead of throwing, so it is simply left out.
        if (std::filesystem::is_regular_file(std::string(dir) + "/fonts.dir", ec)) path.emplace_back(dir);
    }
    // The built-ins come last, so a directory that has its own "fixed" wins over the built-in one.
    path.emplace_back(kBuiltins);
    return path;
}

std::vector<std::string> GetFontPath() { return library().path(); }

FontStatus SetFontPath(std::span<const std::string> elements) {
    return guarded([&] { return library().setPath(elements); }, FontStatus::BadAlloc);
}

OpenFontResult OpenFont(std::string_view name) {
    return guarded([&] { return library().open(name); }, OpenFontResult{nullptr, FontStatus::BadAlloc});
}

void ReferenceFont(FontPtr font) { library().reference(font); }

void CloseFont(FontPtr font) { library().close(font); }

// The result may be a counted font or the built-in one; callers can close either, as closing the
// built-in one does nothing.
FontPtr OpenDefaultFont() {
    OpenFontResult r = OpenFont("fixed");
    return r.font ? r.font : BuiltinFont();
}

const FontInfo *QueryFontInfo(FontPtr font) { return library().info(font); }

std::vector<xCharInfo> QueryFontCharInfos(FontPtr font) {
    std::vector<xCharInfo> out;
    const FontInfo *info = QueryFontInfo(font);
    if (!info) return out;
    // One record per code, row by row, with zeros for missing glyphs so that positions stay
    // computable: with row 0 and columns 32-126 there are 95 records, and code 65 is at index 33.
    for (unsigned b1 = info->minByte1; b1 <= info->maxByte1; ++b1)
        for (unsigned b2 = info->minCharOrByte2; b2 <= info->maxCharOrByte2; ++b2) {
            CharInfoPtr g = FontGlyph(font, static_cast<uint16_t>(b1 << 8 | b2));
            out.push_back(g ? g->metrics : xCharInfo{});
        }
    return out;
}

TextExtents QueryTextExtents(FontPtr font, std::span<const uint16_t> chars) {
    TextExtents t;
    const FontInfo *info = QueryFontInfo(font);
    if (!info) return t;
    t.drawDirection = info->drawDirection;
    t.fontAscent = info->fontAscent;
    t.fontDescent = info->fontDescent;
    bool first = true;
    int32_t x = 0;
    for (uint16_t c : chars) {
        CharInfoPtr g = FontGlyph(font, c);
        // A missing character is measured as the default one; if that is missing too, it adds
        // neither ink nor width.
        if (!g) g = FontGlyph(font, info->defaultChar);
        if (!g) continue;
        const xCharInfo &m = g->metrics;
        // x is the pen position before this character. Two glyphs 6 wide with bearings 1 and 5
        // cover 1 to 5 and 7 to 11, so the text runs from 1 to 11 with a width of 12.
        int32_t left = x + m.leftSideBearing, right = x + m.rightSideBearing;
        // The first glyph sets the extents outright; otherwise a lone glyph with a left bearing of
        // 2 could be reported as starting at 0.
        if (first) {
            t.overallAscent = m.ascent, t.overallDescent = m.descent;
            t.overallLeft = left, t.overallRight = right;
            first = false;
        }
        t.overallAscent = std::max(t.overallAscent, m.ascent);
        t.overallDescent = std::max(t.overallDescent, m.descent);
        t.overallLeft = std::min(t.overallLeft, left);
        t.overallRight = std::max(t.overallRight, right);
        x += m.characterWidth;
    }
    t.overallWidth = x;
    return t;
}

std::vector<std::string> ListFonts(std::string_view pattern, std::size_t maxNames) {
    // Running out of memory gives an empty list, which callers cannot tell from a pattern that
    // matched nothing.
    return guarded([&] { return library().list(pattern, maxNames); }, std::vector<std::string>{});
}

std::vector<FontNameInfo> ListFontsWithInfo(std::string_view pattern, std::size_t maxNames) {
    return guarded([&] { return library().listWithInfo(pattern, maxNames); },
                   std::vector<FontNameInfo>{});
}

}  // namespace em8::server
