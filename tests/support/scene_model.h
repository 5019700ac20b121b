// An independent per-pixel model of what em8run's target must show: it
// reads a scene's screens, colormaps and windows (and the dumps that xwd
// requests place), and for every screen pixel finds the window that shows
// it and that window's colormap, and translates the frame-buffer value
// through the colormap's cells itself.
//
// The model knows only the requests that shape windows and colormaps;
// drawing requests are read back from the frame buffer instead.  Where the
// target is not determined by the scene's final state (a window without a
// colormap, a freed colormap, an indexed value beyond the colormap's cells)
// it answers nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace em8test {

struct ModelCell {
    uint16_t red = 0, green = 0, blue = 0;
    bool known = true;
};

struct ModelColormap {
    int c_class = 3;
    int entries = 256;
    uint32_t masks[3] = {0, 0, 0};
    int offsets[3] = {0, 0, 0};
    // Indexed classes use red only; decomposed classes one array a channel.
    std::vector<ModelCell> cells[3];
    std::vector<int> state;  // indexed: 0 free, 1 read-only, 2 writable
    bool known = true;
};

// One window of the model, in the protocol's terms: x, y place the
// border's outer corner relative to the parent's inside.
struct ModelWindow {
    std::string name;
    int parent = -1;
    int x = 0, y = 0, width = 0, height = 0, border = 0;
    bool mapped = false, inputOnly = false, alive = true;
    enum class Map { Inherit, None, Id } colormapKind = Map::Inherit;
    int colormap = -1;
    std::vector<int> children;  // topmost first
};

struct ModelScreen {
    int width = 0, height = 0;
    int root = -1;
    int defaultColormap = -1;
};

class SceneModel {
public:
    // Throws std::runtime_error for a scene the model cannot read.
    static SceneModel fromFile(const std::string &path);

    int screenCount() const { return static_cast<int>(screens_.size()); }
    const ModelScreen &screen(int s) const { return screens_[static_cast<size_t>(s)]; }
    // The target word the pixel at (x, y) of screen s must hold when the
    // frame buffer holds `value` there, or nothing when not determined.
    std::optional<uint32_t> expected(int s, int x, int y, uint8_t value) const;
    // The window that shows (x, y), or -1 for none.
    int windowAt(int s, int x, int y) const;

private:
    void command(const std::vector<std::string> &w, const std::string &dir);
    int colormapOf(int win) const;

    std::vector<ModelScreen> screens_;
    std::vector<ModelWindow> windows_;
    std::vector<ModelColormap> colormaps_;
    std::vector<std::pair<std::string, int>> names_;  // name -> index (windows, colormaps, screens)
    std::vector<std::pair<std::string, int>> visuals_;
    std::vector<ModelColormap> visualTemplates_;
};

// Independent reading of an 8-bit ZPixmap window dump.
struct ModelDump {
    int width = 0, height = 0, c_class = 0, entries = 0;
    uint32_t masks[3] = {0, 0, 0};
    struct Color {
        uint32_t pixel;
        uint16_t rgb[3];
        uint8_t flags;
    };
    std::vector<Color> colors;
    std::vector<uint8_t> pixels;
};
ModelDump readDump(const std::string &path);
// The colormap a dump describes, as the model keeps colormaps.
ModelColormap dumpColormap(const ModelDump &dump);
// The target word of value v in a colormap, or nothing when not determined.
std::optional<uint32_t> translate(const ModelColormap &map, uint8_t v);

}  // namespace em8test
