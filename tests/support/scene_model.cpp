/*
 * Replays a scene script into tables of screens, windows and colormaps, then answers which target
 * word a frame-buffer value gives at a screen pixel. fromFile joins continued lines, splits them
 * into words and passes them to command, which updates the tables in script order, so a name must
 * be defined before it is used. expected finds the window at the pixel, follows its parents to a
 * colormap and translates the value through the cells. The tables refer to each other by index, so
 * destroying a window or freeing a colormap marks its entry instead of removing it.
 */
#include "scene_model.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/target_word.h"

namespace em8test {
namespace {

// Being noreturn, it can end a function that otherwise returns a value, as the name lookup in
// command does.
[[noreturn]] void fail(const std::string &what) { throw std::runtime_error("scene model: " + what); }

// Base 0 lets the prefix choose the radix: "0x10" is 16, "010" is 8 and "10" is ten. Trailing
// characters are refused through the used count, while text with no leading number makes std::stol
// itself throw.
long number(const std::string &s) {
    size_t used = 0;
    long v = std::stol(s, &used, 0);
    if (used != s.size()) fail("not a number: " + s);
    return v;
}

// Returns the text after "key=" from the first word that starts so; a later duplicate is ignored.
// An empty value is still a value, distinct from an absent option.
std::optional<std::string> option(const std::vector<std::string> &w, const std::string &key) {
    for (const std::string &s : w)
        if (s.rfind(key + "=", 0) == 0) return s.substr(key.size() + 1);
    return std::nullopt;
}

// Drops the command word and the key=value options. A word that opens with a quote stays even if
// it holds '=', so quoted text is not mistaken for an option and the argument positions do not
// shift.
std::vector<std::string> positional(const std::vector<std::string> &w) {
    std::vector<std::string> out;
    for (size_t i = 1; i < w.size(); ++i)
        if (w[i].find('=') == std::string::npos || w[i][0] == '"') out.push_back(w[i]);
    return out;
}

// "7,56,192" gives three numbers and an empty string gives none; callers that need three entries
// find a short list through at(), which throws.
std::vector<long> numberList(const std::string &s) {
    std::vector<long> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(number(part));
    return out;
}

// Words of one line: blanks separate, "..." quotes, '#' first or as a word
// of its own starts a comment.
std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '#' && (out.empty() || i + 1 == line.size() ||
                               isspace(static_cast<unsigned char>(line[i + 1]))))
            break;
        std::string w;
        bool inQuote = false;
        // A blank ends the word only outside quotes. The quote characters are kept in the word,
        // which is how positional recognises quoted text.
        while (i < line.size() && (inQuote || !isspace(static_cast<unsigned char>(line[i])))) {
            if (line[i] == '"') inQuote = !inQuote;
            // Inside quotes a backslash takes the next character along with it, so an escaped
            // quote is copied without toggling inQuote.
            if (line[i] == '\\' && inQuote && i + 1 < line.size()) w += line[i++];
            w += line[i++];
        }
        out.push_back(w);
    }
    return out;
}

// The index in the table is the X visual class number that the rest of the model switches on. Case
// is ignored; -1 tells the colormap command to try the name as a declared visual instead.
int classOf(const std::string &name) {
    static const char *const names[] = {"staticgray", "grayscale", "staticcolor",
                                        "pseudocolor", "truecolor", "directcolor"};
    std::string lower;
    for (char c : name) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (int c = 0; c < 6; ++c)
        if (lower == names[c]) return c;
    return -1;
}

bool decomposed(int c_class) { return c_class == 4 || c_class == 5; }

// Spreads count steps over the full 16-bit range with both ends exact: ramp(1, 8) is 65535 / 7 =
// 9362 and ramp(7, 8) is 65535. A single step gives 0, which also avoids dividing by zero.
uint16_t ramp(long i, long count) { return count <= 1 ? 0 : static_cast<uint16_t>(i * 0xffff / (count - 1)); }

// Gives the shift that brings a channel mask down to bit 0, so 0x38 gives 3. An empty mask gives
// 0.
int lowestBit(uint32_t m) {
    for (int b = 0; b < 32; ++b)
        if (m >> b & 1) return b;
    return 0;
}

// Number of values a channel can take: mask 0x38 at offset 3 leaves 7, hence 8 values. The limit
// of cells keeps a wide mask from running past the channel's array.
int channelValues(const ModelColormap &m, int c, int cells) {
    long v = static_cast<long>(m.masks[c] >> (m.offsets[c] & 31)) + 1;
    return static_cast<int>(std::min<long>(v, cells));
}

// A new colormap as the server makes it: static classes filled with their
// standard ramps, writable ones zero.
ModelColormap makeColormap(const ModelColormap &visual, bool allocAll) {
    ModelColormap m = visual;
    // At least 256 cells exist even for a small colormap, so any 8-bit value can index the array;
    // m.entries remains the limit for what counts as a defined indexed cell.
    const int cells = std::max(m.entries, 256);
    for (auto &a : m.cells) a.assign(static_cast<size_t>(cells), ModelCell{});
    m.state.assign(static_cast<size_t>(cells), 0);
    const int n = std::min(m.entries, cells);
    switch (m.c_class) {
    case 0:
        for (int i = 0; i < n; ++i) {
            uint16_t g = ramp(i, n);
            m.cells[0][static_cast<size_t>(i)] = {g, g, g};
        }
        break;
    case 2:
        // The pixel is read as three bits of red, three of green and two of blue from the low end
        // up. Pixel 0x4a has red 2, green 1 and blue 1, giving 18724, 9362 and 21845.
        for (int i = 0; i < n; ++i)
            m.cells[0][static_cast<size_t>(i)] = {ramp(i & 7, 8), ramp((i >> 3) & 7, 8),
                                                  ramp((i >> 6) & 3, 4)};
        break;
    case 4:
        // Each channel has its own array, and only that channel's component is filled in it;
        // translate picks the matching component back out.
        for (int c = 0; c < 3; ++c) {
            int values = channelValues(m, c, cells);
            for (int i = 0; i < values; ++i) {
                ModelCell &cell = m.cells[c][static_cast<size_t>(i)];
                (c == 0 ? cell.red : c == 1 ? cell.green : cell.blue) = ramp(i, values);
            }
        }
        break;
    default:
        // Cells marked 2 belong to the client, so a later alloc-color neither shares nor takes
        // them.
        if (allocAll)
            for (int i = 0; i < n; ++i) m.state[static_cast<size_t>(i)] = 2;
        break;
    }
    return m;
}

// Decomposed classes get the 3-3-2 layout, where entries is 8 because it counts the values of the
// widest channel, not the pixels. Other classes get 256 indexed cells and no masks.
ModelColormap builtinVisual(int c_class) {
    ModelColormap v;
    v.c_class = c_class;
    v.entries = 256;
    if (decomposed(c_class)) {
        v.entries = 8;
        v.masks[0] = 0x07, v.masks[1] = 0x38, v.masks[2] = 0xc0;
        v.offsets[0] = 0, v.offsets[1] = 3, v.offsets[2] = 6;
    }
    return v;
}

// Writes only the components whose flag bit is set (1 red, 2 green, 4 blue) and leaves the others
// as they were. For decomposed classes the pixel is first split by the masks, so one store can
// touch three different cells. An index beyond the array throws through at().
void storeCell(ModelColormap &m, uint32_t pixel, const uint16_t rgb[3], unsigned flags) {
    for (int c = 0; c < 3; ++c) {
        if (!(flags >> c & 1)) continue;
        size_t index = decomposed(m.c_class) ? (pixel & m.masks[c]) >> (m.offsets[c] & 31) : pixel;
        if (decomposed(m.c_class)) {
            ModelCell &cell = m.cells[c].at(index);
            (c == 0 ? cell.red : c == 1 ? cell.green : cell.blue) = rgb[c];
        } else {
            ModelCell &cell = m.cells[0].at(index);
            (c == 0 ? cell.red : c == 1 ? cell.green : cell.blue) = rgb[c];
        }
    }
}

// Without the option all three components are stored. "flags=rb" gives 1 | 4 = 5, and letters
// other than r, g and b add nothing.
unsigned flagsOf(const std::vector<std::string> &w) {
    std::optional<std::string> f = option(w, "flags");
    if (!f) return 7;
    unsigned flags = 0;
    for (char c : *f) flags |= c == 'r' ? 1 : c == 'g' ? 2 : c == 'b' ? 4 : 0;
    return flags;
}

}  // namespace

// Yields nothing for a freed colormap, an indexed value at or past entries, or a cell that was
// never determined. Otherwise the 16-bit components go to targetWord, which forms the final word.
std::optional<uint32_t> translate(const ModelColormap &m, uint8_t v) {
    if (!m.known) return std::nullopt;
    if (!decomposed(m.c_class)) {
        if (v >= m.entries) return std::nullopt;
        const ModelCell &c = m.cells[0][v];
        if (!c.known) return std::nullopt;
        return em8::test::targetWord(c.red, c.green, c.blue);
    }
    uint16_t rgb[3];
    for (int c = 0; c < 3; ++c) {
        // With fewer than 256 entries the value is split by the masks: 0x4a under mask 0x38 and
        // offset 3 gives green index 1. With 256 or more, the whole value indexes each channel's
        // array.
        size_t index = m.entries >= 256 ? v : (v & (m.masks[c] & 0xff)) >> (m.offsets[c] % 32);
        const ModelCell &cell = m.cells[c].at(index);
        if (!cell.known) return std::nullopt;
        rgb[c] = c == 0 ? cell.red : c == 1 ? cell.green : cell.blue;
    }
    return em8::test::targetWord(rgb[0], rgb[1], rgb[2]);
}

// Reads the header as 32-bit words, then the colour entries, then the pixel rows. A file that
// cannot be opened yields no bytes and so fails as a short dump.
ModelDump readDump(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last header word read is number 19, which ends at byte 80, so this check covers the
    // unchecked reads of the header below.
    if (b.size() < 100) fail("short dump " + path);
    auto get = [&](size_t at, bool big) {
        return big ? uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]
                   : uint32_t{b[at + 3]} << 24 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 1]} << 8 | b[at];
    };
    // The second header word is the XWD file version, 7. If it reads as 7 in big-endian order the
    // whole dump is taken as big-endian, otherwise as little-endian.
    const bool big = get(4, true) == 7;
    auto field = [&](int i) { return get(static_cast<size_t>(4 * i), big); };
    ModelDump d;
    d.width = static_cast<int>(field(4));
    d.height = static_cast<int>(field(5));
    d.c_class = static_cast<int>(field(13));
    d.masks[0] = field(14), d.masks[1] = field(15), d.masks[2] = field(16);
    d.entries = static_cast<int>(field(18));
    const uint32_t header = field(0), ncolors = field(19), bytesPerLine = field(12);
    // A colour entry takes 12 bytes: a 4-byte pixel, three 2-byte components and a flags byte at
    // offset 10, with one byte of padding after it.
    for (uint32_t i = 0; i < ncolors; ++i) {
        size_t at = header + 12 * i;
        auto get16 = [&](size_t p) {
            return static_cast<uint16_t>(big ? b.at(p) << 8 | b.at(p + 1) : b.at(p + 1) << 8 | b.at(p));
        };
        d.colors.push_back({get(at, big), {get16(at + 4), get16(at + 6), get16(at + 8)}, b.at(at + 10)});
    }
    // The header's own size field says where the colours start, so text stored after the fixed
    // fields is skipped. Rows advance by bytesPerLine, which may exceed the width because of
    // padding.
    const size_t pixelsAt = header + 12 * size_t{ncolors};
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            d.pixels.push_back(b.at(pixelsAt + size_t(y) * bytesPerLine + size_t(x)));
    return d;
}

// Turns the dump's colour list into model cells, starting from cells that are all unknown, so a
// value the dump does not describe translates to nothing rather than to black.
ModelColormap dumpColormap(const ModelDump &d) {
    ModelColormap m;
    m.c_class = d.c_class;
    // An entry count outside 1 to 256 is replaced by 256, the number of values an 8-bit pixel can
    // have.
    m.entries = d.entries >= 1 && d.entries <= 256 ? d.entries : 256;
    if (decomposed(d.c_class))
        for (int c = 0; c < 3; ++c) m.masks[c] = d.masks[c], m.offsets[c] = lowestBit(d.masks[c]);
    const int cells = std::max(m.entries, 256);
    // Only the cells the dump names are determined.
    for (auto &a : m.cells) a.assign(static_cast<size_t>(cells), ModelCell{0, 0, 0, false});
    for (const ModelDump::Color &c : d.colors) {
        for (int ch = 0; ch < 3; ++ch) {
            if (!(c.flags >> ch & 1)) continue;
            size_t index = decomposed(m.c_class) ? (c.pixel & m.masks[ch]) >> m.offsets[ch] : c.pixel;
            std::vector<ModelCell> &arr = m.cells[decomposed(m.c_class) ? ch : 0];
            // A colour that names a cell outside the colormap is skipped. Indexed cells are held
            // to entries as well, since the array may be longer than the colormap.
            if (index >= arr.size() || (!decomposed(m.c_class) && c.pixel >= uint32_t(m.entries))) continue;
            ModelCell &cell = arr[index];
            (ch == 0 ? cell.red : ch == 1 ? cell.green : cell.blue) = c.rgb[ch];
            // An indexed cell is determined when all three components are.
            if (decomposed(m.c_class) || (c.flags & 7) == 7) cell.known = true;
        }
    }
    return m;
}

// Reads logical lines and runs each as one command; blank and comment-only lines produce no words
// and are passed over.
SceneModel SceneModel::fromFile(const std::string &path) {
    std::ifstream in(path);
    if (!in) fail("cannot open " + path);
    // Dump names in the scene are taken relative to the scene's own directory, not the working
    // directory: "scenes/a" gives "scenes", and a bare file name gives ".".
    std::string dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    SceneModel model;
    std::string line, joined;
    while (std::getline(in, line)) {
        // The trailing backslash becomes a blank, so words on either side of the join stay
        // separate.
        if (!line.empty() && line.back() == '\\') {
            joined += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        joined += line;
        std::vector<std::string> w = words(joined);
        joined.clear();
        if (!w.empty()) model.command(w, dir);
    }
    return model;
}

// Runs one scene line. One integer per name tells the kinds apart by range: negative for screens,
// from 0 for windows, from 1000000 for colormaps and from 2000000 for allocated pixels. Each user
// subtracts the base it expects. Command words not listed here change nothing, which lets drawing
// requests pass.
void SceneModel::command(const std::vector<std::string> &w, const std::string &dir) {
    const std::string &cmd = w[0];
    const std::vector<std::string> p = positional(w);
    // Searches backwards so that the latest definition of a reused name wins.
    auto lookup = [&](const std::string &name) {
        for (auto it = names_.rbegin(); it != names_.rend(); ++it)
            if (it->first == name) return it->second;
        fail("unknown name " + name);
    };
    // Names of screens are encoded as -(index + 1).
    auto windowOf = [&](const std::string &name) {
        int v = lookup(name);
        return v < 0 ? screens_[static_cast<size_t>(-v - 1)].root : v;
    };
    auto colormapNamed = [&](const std::string &name) -> ModelColormap & {
        int v = lookup(name);
        return colormaps_[static_cast<size_t>(v < 0 ? screens_[static_cast<size_t>(-v - 1)].defaultColormap
                                                    : v - 1000000)];
    };
    auto colormapIndex = [&](const std::string &name) {
        int v = lookup(name);
        return v < 0 ? screens_[static_cast<size_t>(-v - 1)].defaultColormap : v - 1000000;
    };
    auto addWindow = [&](ModelWindow win) {
        windows_.push_back(std::move(win));
        int id = static_cast<int>(windows_.size()) - 1;
        if (windows_[static_cast<size_t>(id)].parent >= 0) {
            // The new window goes to the front of its parent's list, on top of its siblings, as X
            // stacks a newly created window. A root has parent -1 and joins no list.
            auto &siblings = windows_[static_cast<size_t>(windows_[static_cast<size_t>(id)].parent)].children;
            siblings.insert(siblings.begin(), id);
        }
        return id;
    };

    if (cmd == "screen") {
        ModelScreen s;
        s.width = static_cast<int>(number(p.at(1)));
        s.height = static_cast<int>(number(p.at(2)));
        colormaps_.push_back(makeColormap(builtinVisual(3), false));
        s.defaultColormap = static_cast<int>(colormaps_.size()) - 1;
        ModelWindow root;
        root.name = p.at(0);
        root.width = s.width, root.height = s.height, root.mapped = true;
        root.colormapKind = ModelWindow::Map::Id, root.colormap = s.defaultColormap;
        s.root = addWindow(root);
        screens_.push_back(s);
        // The one name serves for both the root window and the default colormap; the lambdas above
        // pick the one the command needs.
        names_.emplace_back(p.at(0), -static_cast<int>(screens_.size()));
    } else if (cmd == "reset") {
        *this = SceneModel{};
    } else if (cmd == "visual") {
        ModelColormap v;
        v.c_class = classOf(p.at(2));
        v.entries = static_cast<int>(number(*option(w, "entries")));
        if (auto m = option(w, "masks")) {
            std::vector<long> masks = numberList(*m);
            std::optional<std::string> o = option(w, "offsets");
            std::vector<long> offsets = o ? numberList(*o) : std::vector<long>{};
            for (int c = 0; c < 3; ++c) {
                v.masks[c] = static_cast<uint32_t>(masks.at(static_cast<size_t>(c)));
                v.offsets[c] = o ? static_cast<int>(offsets.at(static_cast<size_t>(c))) : lowestBit(v.masks[c]);
            }
        }
        visualTemplates_.push_back(v);
        visuals_.emplace_back(p.at(0), static_cast<int>(visualTemplates_.size()) - 1);
    } else if (cmd == "colormap") {
        int c_class = classOf(p.at(2));
        ModelColormap v;
        // A class name is tried first and uses the built-in layout; only other words are looked up
        // among the declared visuals, newest first.
        if (c_class >= 0) {
            v = builtinVisual(c_class);
        } else {
            bool found = false;
            for (auto it = visuals_.rbegin(); it != visuals_.rend() && !found; ++it)
                if (it->first == p.at(2)) v = visualTemplates_[static_cast<size_t>(it->second)], found = true;
            if (!found) fail("unknown visual " + p.at(2));
        }
        colormaps_.push_back(makeColormap(v, option(w, "alloc") == std::optional<std::string>("all")));
        names_.emplace_back(p.at(0), 1000000 + static_cast<int>(colormaps_.size()) - 1);
    } else if (cmd == "store") {
        ModelColormap &m = colormapNamed(p.at(0));
        uint16_t rgb[3] = {static_cast<uint16_t>(number(p.at(2))), static_cast<uint16_t>(number(p.at(3))),
                           static_cast<uint16_t>(number(p.at(4)))};
        uint32_t pixel;
        // A pixel starting with a letter is a name bound by alloc-color, so its base of 2000000 is
        // taken off; anything else is read as a number.
        if (isalpha(static_cast<unsigned char>(p.at(1)[0]))) {
            int v = lookup(p.at(1));
            pixel = static_cast<uint32_t>(v - 2000000);
        } else {
            pixel = static_cast<uint32_t>(number(p.at(1)));
        }
        storeCell(m, pixel, rgb, flagsOf(w));
    } else if (cmd == "store-ramp") {
        ModelColormap &m = colormapNamed(p.at(0));
        long first = number(p.at(1)), count = number(p.at(2));
        long from[3], to[3];
        for (int c = 0; c < 3; ++c) from[c] = number(p.at(size_t(3 + c))), to[c] = number(p.at(size_t(6 + c)));
        // Both ends are stored exactly, and multiplying before dividing keeps the precision: from
        // 0 to 65535 in 5 steps, step 1 is 65535 / 4 = 16383 and step 4 is 65535. A count of 1
        // stores the start colour.
        for (long i = 0; i < count; ++i) {
            uint16_t rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = static_cast<uint16_t>(count == 1 ? from[c] : from[c] + (to[c] - from[c]) * i / (count - 1));
            storeCell(m, static_cast<uint32_t>(first + i), rgb, flagsOf(w));
        }
    } else if (cmd == "alloc-cells") {
        ModelColormap &m = colormapNamed(p.at(0));
        long n = number(p.at(1));
        // Takes the lowest free cells first, and stops early when the colormap runs out of them.
        for (size_t i = 0; i < size_t(m.entries) && n > 0; ++i)
            if (m.state[i] == 0) m.state[i] = 2, --n;
    } else if (cmd == "alloc-color") {
        ModelColormap &m = colormapNamed(p.at(1));
        uint16_t rgb[3] = {static_cast<uint16_t>(number(p.at(2))), static_cast<uint16_t>(number(p.at(3))),
                           static_cast<uint16_t>(number(p.at(4)))};
        int pixel = -1;
        if (m.c_class == 1 || m.c_class == 3) {
            // A read-only cell that already holds exactly this colour is shared before a free one
            // is used, so repeated requests get the same pixel.
            for (size_t i = 0; i < size_t(m.entries) && pixel < 0; ++i) {
                const ModelCell &c = m.cells[0][i];
                if (m.state[i] == 1 && c.red == rgb[0] && c.green == rgb[1] && c.blue == rgb[2])
                    pixel = static_cast<int>(i);
            }
            // Without a match the lowest free cell becomes read-only and takes the colour. Marking
            // it 1 is what lets a later equal request find it.
            for (size_t i = 0; i < size_t(m.entries) && pixel < 0; ++i)
                if (m.state[i] == 0) {
                    m.state[i] = 1;
                    m.cells[0][i] = {rgb[0], rgb[1], rgb[2]};
                    pixel = static_cast<int>(i);
                }
        } else if (m.c_class == 5) {
            m.known = false;  // per-channel sharing is not modelled
        }
        names_.emplace_back(p.at(0), 2000000 + std::max(pixel, 0));
    } else if (cmd == "free-colormap") {
        // The entry stays because windows may still refer to its index; translate then answers
        // nothing for them.
        colormapNamed(p.at(0)).known = false;
    } else if (cmd == "window" || cmd == "xwd") {
        ModelWindow win;
        win.name = p.at(0);
        win.parent = windowOf(p.at(1));
        win.x = static_cast<int>(number(p.at(2)));
        win.y = static_cast<int>(number(p.at(3)));
        win.border = static_cast<int>(option(w, "border") ? number(*option(w, "border")) : 0);
        if (cmd == "xwd") {
            std::string file = p.at(4)[0] == '/' ? p.at(4) : dir + "/" + p.at(4);
            ModelDump d = readDump(file);
            win.width = d.width, win.height = d.height;
            // The dump's window gets a private colormap and is mapped at once, whereas a plain
            // window stays hidden until a map command.
            colormaps_.push_back(dumpColormap(d));
            win.colormapKind = ModelWindow::Map::Id;
            win.colormap = static_cast<int>(colormaps_.size()) - 1;
            win.mapped = true;
        } else {
            win.width = static_cast<int>(number(p.at(4)));
            win.height = static_cast<int>(number(p.at(5)));
            win.inputOnly = std::find(p.begin(), p.end(), "input-only") != p.end();
            // Without the option, or with "parent", the kind stays Inherit and colormapOf resolves
            // it at lookup time, so a later change to the parent's colormap still reaches this
            // window.
            if (auto c = option(w, "colormap")) {
                if (*c == "none") win.colormapKind = ModelWindow::Map::None;
                else if (*c != "parent") win.colormapKind = ModelWindow::Map::Id, win.colormap = colormapIndex(*c);
            }
        }
        names_.emplace_back(p.at(0), addWindow(win));
    } else if (cmd == "map" || cmd == "unmap") {
        windows_[static_cast<size_t>(windowOf(p.at(0)))].mapped = cmd == "map";
    } else if (cmd == "raise" || cmd == "lower") {
        int id = windowOf(p.at(0));
        auto &sib = windows_[static_cast<size_t>(windows_[static_cast<size_t>(id)].parent)].children;
        // The window is taken out before it is put back at one end, front for top and back for
        // bottom, so it is listed once.
        sib.erase(std::find(sib.begin(), sib.end(), id));
        if (cmd == "raise") sib.insert(sib.begin(), id);
        else sib.push_back(id);
    } else if (cmd == "move") {
        ModelWindow &win = windows_[static_cast<size_t>(windowOf(p.at(0)))];
        win.x = static_cast<int>(number(p.at(1))), win.y = static_cast<int>(number(p.at(2)));
    } else if (cmd == "resize") {
        ModelWindow &win = windows_[static_cast<size_t>(windowOf(p.at(0)))];
        win.width = static_cast<int>(number(p.at(1))), win.height = static_cast<int>(number(p.at(2)));
    } else if (cmd == "destroy") {
        int id = windowOf(p.at(0));
        auto &sib = windows_[static_cast<size_t>(windows_[static_cast<size_t>(id)].parent)].children;
        // Unlinking is enough to hide the whole subtree, since windowAt reaches windows only
        // through their parents' lists. The record keeps its slot so that other indices stay
        // valid.
        sib.erase(std::find(sib.begin(), sib.end(), id));
        windows_[static_cast<size_t>(id)].alive = false;
    } else if (cmd == "window-colormap") {
        ModelWindow &win = windows_[static_cast<size_t>(windowOf(p.at(0)))];
        if (p.at(1) == "none") win.colormapKind = ModelWindow::Map::None;
        else win.colormapKind = ModelWindow::Map::Id, win.colormap = colormapIndex(p.at(1));
    }
}

// Walks down from the root, moving at each level into the topmost child that covers the point.
// Since it descends only when the point is inside the parent, children are clipped to their
// parent's interior.
int SceneModel::windowAt(int s, int x, int y) const {
    int win = screens_[static_cast<size_t>(s)].root;
    int ox = 0, oy = 0;  // screen position of the inside of `win`
    for (bool descended = true; descended;) {
        descended = false;
        for (int c : windows_[static_cast<size_t>(win)].children) {
            const ModelWindow &cw = windows_[static_cast<size_t>(c)];
            if (!cw.mapped || cw.inputOnly) continue;
            const int x1 = ox + cw.x, y1 = oy + cw.y;
            // The outer size includes the border on both sides: x 10, width 20 and border 2 cover
            // columns 10 to 33, with the inside at 12 to 31.
            const int x2 = x1 + cw.width + 2 * cw.border, y2 = y1 + cw.height + 2 * cw.border;
            if (x < x1 || x >= x2 || y < y1 || y >= y2) continue;
            const int ix = x1 + cw.border, iy = y1 + cw.border;
            // A border pixel belongs to the child itself, and its own children cannot cover it, so
            // the search ends here.
            if (x < ix || x >= ix + cw.width || y < iy || y >= iy + cw.height) return c;  // border
            win = c, ox = ix, oy = iy, descended = true;
            break;
        }
    }
    return win;
}

// Climbs until a window names a colormap or has none. An explicit None ends the search with -1
// instead of falling through to the parent.
int SceneModel::colormapOf(int win) const {
    for (int w = win; w >= 0; w = windows_[static_cast<size_t>(w)].parent) {
        const ModelWindow &mw = windows_[static_cast<size_t>(w)];
        if (mw.colormapKind == ModelWindow::Map::None) return -1;
        if (mw.colormapKind == ModelWindow::Map::Id) return mw.colormap;
    }
    return -1;
}

// Reflects the tables as they stand after the last command, so it holds for the scene's final
// state and not for moments in between.
std::optional<uint32_t> SceneModel::expected(int s, int x, int y, uint8_t value) const {
    int cm = colormapOf(windowAt(s, x, y));
    if (cm < 0) return std::nullopt;
    return translate(colormaps_[static_cast<size_t>(cm)], value);
}

}  // namespace em8test
