// The header of a PCF file's encoding table: the character matrix it
// declares and its default character.  FreeType reads PCF files whole but
// keeps these fields to itself (it moves the default glyph to index 0),
// and a real server reports them as the file gives them: the default
// character even when the file has no such character, the matrix even
// where its edge rows or columns are empty.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace em8::font {

struct PcfEncoding {
    uint16_t firstCol, lastCol, firstRow, lastRow, defaultChar;
};

// Null when the data is not a PCF file or its encoding table is cut short.
std::optional<PcfEncoding> pcfEncoding(std::span<const unsigned char> file);

}  // namespace em8::font
