/*
 * Implements the helpers that tests use to observe host calls and to hand the module regions,
 * colormaps and windows of known content. The journal is one shared object: a JournalScope
 * switches it on, and the query functions read it during the scope or after it. BoxList and
 * HandColormap own the memory that their server records point into, so they must outlive every use
 * of those records.
 */
#include "module_fixture.h"

#include <algorithm>
#include <cstring>


namespace em8::test {

JournalScope::JournalScope() {
    // Clearing comes first so that the scope starts empty; this also discards what an earlier
    // scope recorded.
    observe::journal().clear();
    observe::journal().enable(true);
}

JournalScope::~JournalScope() { stop(); }

void JournalScope::stop() {
    // Stopping keeps the entries for later queries. The flag makes a second stop, such as the one
    // from the destructor, do nothing, so it cannot switch off a journal that another scope has
    // enabled since.
    if (!active_) return;
    observe::journal().enable(false);
    active_ = false;
}

// An empty list selects nothing here, whereas journalNames then keeps everything.
std::vector<observe::Entry> journalEntries(std::initializer_list<std::string_view> names) {
    std::vector<observe::Entry> out;
    for (const observe::Entry &e : observe::journal().entries())
        if (std::find(names.begin(), names.end(), e.name) != names.end()) out.push_back(e);
    return out;
}

std::vector<std::string> journalNames(std::initializer_list<std::string_view> keep) {
    std::vector<std::string> out;
    for (const observe::Entry &e : observe::journal().entries())
        if (keep.size() == 0 || std::find(keep.begin(), keep.end(), e.name) != keep.end())
            out.push_back(e.name);
    return out;
}

std::size_t journalCount(std::string_view name) { return observe::journal().count(name); }

BoxList::BoxList(std::vector<BoxRec> boxes, bool single) {
    if (single && boxes.size() == 1) {
        region_.extents = boxes.front();
        region_.data = nullptr;
        return;
    }
    const std::size_t headerLongs = sizeof(RegDataRec) / sizeof(long);
    // Rounds up to whole longs: 10 bytes with 8-byte longs give (10 + 7) / 8 = 2. Using longs as
    // storage also aligns the header.
    const std::size_t boxLongs = (boxes.size() * sizeof(BoxRec) + sizeof(long) - 1) / sizeof(long);
    storage_.assign(headerLongs + boxLongs + 1, 0);
    auto *data = reinterpret_cast<RegDataPtr>(storage_.data());
    data->size = static_cast<long>(boxes.size());
    data->numRects = static_cast<long>(boxes.size());
    // The boxes start right after the header, which is where clipOf looks for them too.
    if (!boxes.empty()) std::memcpy(data + 1, boxes.data(), boxes.size() * sizeof(BoxRec));
    region_.data = data;
    // Returns before front(), which an empty vector does not allow.
    if (boxes.empty()) {
        region_.extents = {0, 0, 0, 0};
        return;
    }
    // The extents are the union of the boxes: (10, 10, 20, 20) and (5, 15, 12, 30) give (5, 10,
    // 20, 30).
    region_.extents = boxes.front();
    for (const BoxRec &b : boxes) {
        region_.extents.x1 = std::min(region_.extents.x1, b.x1);
        region_.extents.y1 = std::min(region_.extents.y1, b.y1);
        region_.extents.x2 = std::max(region_.extents.x2, b.x2);
        region_.extents.y2 = std::max(region_.extents.y2, b.y2);
    }
}

HandColormap::HandColormap(ScreenPtr pScreen, int c_class, int entries)
    : red_(static_cast<std::size_t>(std::max(entries, 256))),
      green_(red_.size()),
      blue_(red_.size()),
      shared_(3 * red_.size()) {
    visual_.c_class = static_cast<int16_t>(c_class);
    visual_.ColormapEntries = static_cast<int16_t>(entries);
    visual_.bitsPerRGBValue = 8;
    visual_.nplanes = 8;
    map_.pVisual = &visual_;
    map_.c_class = static_cast<int16_t>(c_class);
    map_.pScreen = pScreen;
    map_.red = red_.data();
    map_.green = green_.data();
    map_.blue = blue_.data();
    map_.mid = server::NewResourceID();
    // The server gets the address of a member, so the destructor must release the id while the
    // server still knows it; PaintedWindow destroys its colormap before the server is reset.
    server::AddResource(map_.mid, RT_COLORMAP, &map_);
}

HandColormap::~HandColormap() { server::FreeResource(map_.mid); }

void HandColormap::setCell(int i, uint16_t r, uint16_t g, uint16_t b) {
    Entry &cell = red(i);
    cell.fShared = FALSE;
    cell.co.local = {r, g, b};
}

void HandColormap::setSharedCell(int i, uint16_t r, uint16_t g, uint16_t b) {
    Entry &cell = red(i);
    // Each cell owns three consecutive records, cell 5 those from 15 to 17. The vector is never
    // resized, so the pointers stored below stay valid.
    SHAREDCOLOR *records = &shared_.at(3 * static_cast<std::size_t>(i));
    records[0] = {r, 1};
    records[1] = {g, 1};
    records[2] = {b, 1};
    // Pointers and local components overlap in the union: the shared
    // components are what must show.
    cell.co.shco = {&records[0], &records[1], &records[2]};
    cell.fShared = TRUE;
}

WindowPtr ModuleFixture::mappedWindow(int x, int y, int w, int h, std::optional<XID> colormap,
                                      int n) {
    server::WindowAttributes attrs;
    attrs.backgroundPixel = 0;
    attrs.colormap = colormap;
    WindowPtr pWin = server::CreateWindow(root(n), x, y, w, h, 0, InputOutput, attrs);
    // A failed creation is passed on as null, which the caller has to check.
    if (pWin != nullptr) server::MapWindow(pWin);
    return pWin;
}

uint8_t *ModuleFixture::frameBufferRow(int y, int n) const {
    PixmapPtr fb = server::FrameBuffer(screen(n));
    // devKind is the distance between rows in bytes, which may exceed the width.
    return static_cast<uint8_t *>(fb->devPrivate) + static_cast<std::ptrdiff_t>(y) * fb->devKind;
}

void ModuleFixture::pokeFrameBuffer(int x, int y, std::span<const uint8_t> bytes, int n) {
    // Nothing is clipped: x plus the number of bytes must stay within the row.
    std::memcpy(frameBufferRow(y, n) + x, bytes.data(), bytes.size());
}

}  // namespace em8::test
