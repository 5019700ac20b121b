#include "dispatch/colour_database.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

namespace em8::dispatch {
namespace {

std::string normalised(std::string_view name) {
    std::string out;
    for (char ch : name)
        if (ch != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    return out;
}

// Read once, on the first lookup; a missing file leaves it empty.
const std::unordered_map<std::string, server::Rgb> &database() {
    static const auto db = [] {
        std::unordered_map<std::string, server::Rgb> m;
        std::ifstream in(kColourDatabase);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '!') continue;
            std::istringstream fields(line);
            int r = -1, g = -1, b = -1;
            if (!(fields >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) continue;
            std::string name;
            std::getline(fields >> std::ws, name);
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
            if (name.empty()) continue;
            auto scale = [](int v) { return static_cast<uint16_t>(v * 0x101); };
            // The first line of a name counts, as a lookup of the file would find it.
            m.emplace(normalised(name), server::Rgb{scale(r), scale(g), scale(b)});
        }
        return m;
    }();
    return db;
}

}  // namespace

std::optional<server::Rgb> lookupColourName(std::string_view name) {
    auto it = database().find(normalised(name));
    if (it == database().end()) return std::nullopt;
    return it->second;
}

}  // namespace em8::dispatch
