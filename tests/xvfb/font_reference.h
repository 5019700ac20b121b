// Debian's Xvfb as the reference for core fonts: started on a free display
// with a font path of our choosing, asked through Xlib what a font name
// opens and reports, and made to draw text at depth 8.  Plain types only:
// the Xlib headers stay in the .cpp (they and the server's define the same
// protocol names differently).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace em8::test {

// Whether an XLFD name has pixel and point size 0: a scalable name, which
// real servers also list for each bitmap font.
inline bool scalableName(const std::string &name) {
    std::vector<std::string> fields{""};
    for (char c : name) {
        if (c == '-')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields.size() == 15 && fields[7] == "0" && fields[8] == "0";
}

struct RefCharInfo {
    int lbearing = 0, rbearing = 0, width = 0, ascent = 0, descent = 0, attributes = 0;
    bool operator==(const RefCharInfo &) const = default;
};

struct RefFont {
    unsigned direction = 0, minByte1 = 0, maxByte1 = 0, minChar = 0, maxChar = 0, defaultChar = 0;
    bool allCharsExist = false;
    int ascent = 0, descent = 0;
    RefCharInfo minBounds, maxBounds;
    std::vector<RefCharInfo> perChar;           // empty: every character as minBounds
    std::map<std::string, uint32_t> properties;  // name → value (atoms as atom ids)
};

struct RefExtents {
    int direction = 0, fontAscent = 0, fontDescent = 0;
    int ascent = 0, descent = 0, width = 0, left = 0, right = 0;
};

// One line of 16-bit text (byte1 in the high half of each code).
struct RefText {
    bool image = false;
    int x = 0, y = 0;
    std::vector<uint16_t> codes;
};

class FontReference {
public:
    explicit FontReference(const std::string &fontPath);
    ~FontReference();
    FontReference(const FontReference &) = delete;
    FontReference &operator=(const FontReference &) = delete;

    bool ok() const;
    // Null when the name opens nothing.
    std::unique_ptr<RefFont> query(const std::string &name);
    RefExtents textExtents(const std::string &name, const std::vector<uint16_t> &codes);
    // The texts drawn with foreground 5 and background 9 into a zeroed
    // depth-8 pixmap; its pixels row by row.
    std::vector<uint8_t> draw(const std::string &name, int width, int height,
                              const std::vector<RefText> &texts);
    std::vector<std::string> list(const std::string &pattern);
    uint32_t atom(const std::string &name);

private:
    struct Server;
    std::unique_ptr<Server> server_;
};

}  // namespace em8::test
