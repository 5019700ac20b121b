#include "font/pcf_encoding.h"

namespace em8::font {
namespace {

constexpr uint32_t kPcfMagic = 0x70636601;      // "\1fcp", least significant byte first
constexpr uint32_t kEncodingsTable = 1u << 5;  // the table of code → glyph
constexpr uint32_t kBigEndianFormat = 1u << 2;

uint32_t read32(std::span<const unsigned char> d, std::size_t at) {
    return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8 | uint32_t{d[at + 2]} << 16 |
           uint32_t{d[at + 3]} << 24;
}

}  // namespace

std::optional<PcfEncoding> pcfEncoding(std::span<const unsigned char> file) {
    // Header: magic, table count, then (type, format, size, offset) per
    // table, every field 32 bits least significant byte first.
    if (file.size() < 8 || read32(file, 0) != kPcfMagic) return std::nullopt;
    uint32_t tables = read32(file, 4);
    if (tables > (file.size() - 8) / 16) return std::nullopt;
    for (uint32_t t = 0; t < tables; ++t) {
        std::size_t entry = 8 + std::size_t{t} * 16;
        if (read32(file, entry) != kEncodingsTable) continue;
        std::size_t offset = read32(file, entry + 12);
        // The table: its format (least significant byte first), then first
        // and last column, first and last row and the default character,
        // 16 bits each in the byte order the format names.
        if (offset > file.size() || file.size() - offset < 14) return std::nullopt;
        bool bigEndian = read32(file, offset) & kBigEndianFormat;
        auto field = [&](int i) {
            std::size_t at = offset + 4 + 2 * static_cast<std::size_t>(i);
            return static_cast<uint16_t>(bigEndian ? file[at] << 8 | file[at + 1]
                                                   : file[at + 1] << 8 | file[at]);
        };
        return PcfEncoding{field(0), field(1), field(2), field(3), field(4)};
    }
    return std::nullopt;
}

}  // namespace em8::font
