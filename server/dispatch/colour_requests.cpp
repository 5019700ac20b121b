// The colour requests: allocating read-only cells (by value or by name),
// writable cells and planes, freeing a client's cells, storing into
// writable cells (shown on the target at once) and reading cells back.
#include <xcb/xproto.h>

#include <optional>
#include <vector>

#include "dispatch/colormap_cells.h"
#include "dispatch/colormap_display.h"
#include "dispatch/colormap_family.h"
#include "dispatch/colour_database.h"
#include "dispatch/reply.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {
namespace {

bool isStatic(ColormapPtr pmap) { return (pmap->c_class & 1) == 0; }

// BadName names the colormap, as X servers report it.
server::Rgb namedColour(ColormapPtr pmap, std::string_view name) {
    auto colour = lookupColourName(name);
    if (!colour) fail(XCB_NAME, pmap->mid);
    return *colour;
}

server::Rgb shown(ColormapPtr pmap, uint32_t pixel) { return server::QueryColor(pmap, pixel).value_or(server::Rgb{}); }

// A cell that was free until this allocation now has a colour: the module
// must forget what its table held for it, and pixels of that value that
// windows already show are shown in the new colour.
void showDefinedCells(ColormapPtr pmap, uint32_t pixel, const std::vector<server::CellRef> &cells) {
    if (isStatic(pmap)) return;  // static maps never change their cells
    bool defined = false;
    for (const server::CellRef &cell : cells) {
        const EntryPtr channel = cell.channel == 0 ? pmap->red : cell.channel == 1 ? pmap->green : pmap->blue;
        defined |= channel && channel[cell.index].refcnt == 1;
    }
    if (!defined) return;
    const server::Rgb colour = shown(pmap, pixel);
    xColorItem item{pixel, colour.red, colour.green, colour.blue, DoRed | DoGreen | DoBlue, 0};
    if (pmap->pScreen->StoreColors) pmap->pScreen->StoreColors(pmap, 1, &item);
    showColormap(pmap);
}

// A read-only cell of the colour the map can hold closest to wanted, held
// by the client; pixels of the default map are preferred in other maps.
uint32_t allocReadOnly(Client &c, ColormapPtr pmap, server::Rgb wanted) {
    const server::Rgb held = server::HardwareColour(*pmap->pVisual, wanted);
    auto pixel = server::AllocColorLike(pmap, held, defaultColormap(pmap->pScreen));
    if (!pixel) badAlloc();
    const std::vector<server::CellRef> cells = server::PixelCells(pmap, *pixel);
    holdCells(pmap, c.index(), cells, false);
    showDefinedCells(pmap, *pixel, cells);
    return *pixel;
}


uint32_t planeMaskLimit(ColormapPtr pmap) {
    const int depth = pmap->pVisual->nplanes;
    return depth >= 32 ? ~0u : (1u << depth) - 1;
}

// A writable map of enough cells, and a first count that is not zero.
void checkCellRequest(ColormapPtr pmap, uint16_t colors) {
    if (colors == 0) badValue(0);
    if (isStatic(pmap)) badAlloc();
}

void holdWritable(Client &c, ColormapPtr pmap, std::span<const uint32_t> pixels, uint32_t planes) {
    const std::vector<server::CellRef> cells = cellsOfPixels(pmap, pixels, planes);
    holdCells(pmap, c.index(), cells, true);
}

// The first error of a request that goes on after errors.
struct FirstError {
    std::optional<ProtocolError> error;
    void note(uint8_t code, uint32_t value) {
        if (!error) error = ProtocolError{code, value};
    }
    void raise() const {
        if (error) throw *error;
    }
};

// Stores the items whose cells are writable, shows the change on the
// target, then reports the first bad item.
void storeItems(ColormapPtr pmap, std::span<const xColorItem> items) {
    FirstError first;
    std::vector<xColorItem> valid;
    for (xColorItem item : items) {
        if (!server::PixelInMap(pmap, item.pixel)) {
            first.note(XCB_VALUE, item.pixel);
            continue;
        }
        item.flags &= DoRed | DoGreen | DoBlue;
        const server::Rgb held = server::HardwareColour(*pmap->pVisual, {item.red, item.green, item.blue});
        item.red = held.red;
        item.green = held.green;
        item.blue = held.blue;
        if (!server::CanStore(pmap, item)) {
            // X servers name the pixel of a decomposed map, the map otherwise.
            first.note(XCB_ACCESS, pmap->c_class == DirectColor ? item.pixel : pmap->mid);
            continue;
        }
        valid.push_back(item);
    }
    if (!valid.empty() && server::StoreColors(pmap, valid)) showColormap(pmap);
    first.raise();
}

}  // namespace

void allocColor(Client &c, const Request &r) {
    auto q = r.fixed<xcb_alloc_color_request_t>();
    r.requireSize(sizeof q);
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    const uint32_t pixel = allocReadOnly(c, pmap, {r.order()(q.red), r.order()(q.green), r.order()(q.blue)});
    const server::Rgb got = shown(pmap, pixel);
    xcb_alloc_color_reply_t rep{};
    rep.red = c.order()(got.red);
    rep.green = c.order()(got.green);
    rep.blue = c.order()(got.blue);
    rep.pixel = c.order()(pixel);
    sendReply(c, rep);
}

void allocNamedColor(Client &c, const Request &r) {
    auto q = r.fixed<xcb_alloc_named_color_request_t>();
    const size_t n = r.order()(q.name_len);
    r.requireSize(sizeof q + n);
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    const server::Rgb exact = namedColour(pmap, r.string(sizeof q, n));
    const uint32_t pixel = allocReadOnly(c, pmap, exact);
    const server::Rgb got = shown(pmap, pixel);
    xcb_alloc_named_color_reply_t rep{};
    rep.pixel = c.order()(pixel);
    rep.exact_red = c.order()(exact.red);
    rep.exact_green = c.order()(exact.green);
    rep.exact_blue = c.order()(exact.blue);
    rep.visual_red = c.order()(got.red);
    rep.visual_green = c.order()(got.green);
    rep.visual_blue = c.order()(got.blue);
    sendReply(c, rep);
}

void lookupColor(Client &c, const Request &r) {
    auto q = r.fixed<xcb_lookup_color_request_t>();
    const size_t n = r.order()(q.name_len);
    r.requireSize(sizeof q + n);
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    const server::Rgb exact = namedColour(pmap, r.string(sizeof q, n));
    // What the visual can show of it, whatever cells the map has (as X servers answer).
    const server::Rgb visual = server::HardwareColour(*pmap->pVisual, exact);
    xcb_lookup_color_reply_t rep{};
    rep.exact_red = c.order()(exact.red);
    rep.exact_green = c.order()(exact.green);
    rep.exact_blue = c.order()(exact.blue);
    rep.visual_red = c.order()(visual.red);
    rep.visual_green = c.order()(visual.green);
    rep.visual_blue = c.order()(visual.blue);
    sendReply(c, rep);
}

void allocColorCells(Client &c, const Request &r) {
    auto q = r.fixed<xcb_alloc_color_cells_request_t>();
    r.requireSize(sizeof q);
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    const uint16_t colors = r.order()(q.colors), planes = r.order()(q.planes);
    checkCellRequest(pmap, colors);
    auto cells = server::AllocColorCells(pmap, colors, planes, r.data() != 0);
    if (!cells) badAlloc();
    uint32_t planeMask = 0;
    for (uint32_t m : cells->masks) planeMask |= m;
    holdWritable(c, pmap, cells->pixels, planeMask);
    xcb_alloc_color_cells_reply_t rep{};
    rep.pixels_len = c.order()(static_cast<uint16_t>(cells->pixels.size()));
    rep.masks_len = c.order()(static_cast<uint16_t>(cells->masks.size()));
    WireWriter w = replyWriter(c, rep);
    for (uint32_t p : cells->pixels) w.card32(p);
    for (uint32_t m : cells->masks) w.card32(m);
    c.sendReply(w);
}

void allocColorPlanes(Client &c, const Request &r) {
    auto q = r.fixed<xcb_alloc_color_planes_request_t>();
    r.requireSize(sizeof q);
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    const uint16_t colors = r.order()(q.colors);
    checkCellRequest(pmap, colors);
    auto cells = server::AllocColorPlanes(pmap, colors, r.order()(q.reds), r.order()(q.greens), r.order()(q.blues),
                                          r.data() != 0);
    if (!cells) badAlloc();
    holdWritable(c, pmap, cells->pixels, cells->redMask | cells->greenMask | cells->blueMask);
    xcb_alloc_color_planes_reply_t rep{};
    rep.pixels_len = c.order()(static_cast<uint16_t>(cells->pixels.size()));
    rep.red_mask = c.order()(cells->redMask);
    rep.green_mask = c.order()(cells->greenMask);
    rep.blue_mask = c.order()(cells->blueMask);
    WireWriter w = replyWriter(c, rep);
    for (uint32_t p : cells->pixels) w.card32(p);
    c.sendReply(w);
}

// Frees what the client holds of each pixel ORed with the plane-mask
// combinations; the others are reported (the first error) but do not stop
// the rest.
void freeColors(Client &c, const Request &r) {
    auto q = r.fixed<xcb_free_colors_request_t>();
    r.requireAtLeast(sizeof q);
    if (r.size() % 4) badLength();
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    const uint32_t planeMask = r.order()(q.plane_mask);
    if (planeMask & ~planeMaskLimit(pmap)) badValue(planeMask);
    FirstError first;
    for (size_t offset = sizeof q; offset < r.size(); offset += 4) {
        const uint32_t pixel = r.card32(offset);
        if (!server::PixelInMap(pmap, pixel)) {
            first.note(XCB_VALUE, pixel);
            continue;
        }
        const uint32_t one[] = {pixel};
        for (const server::CellRef &cell : cellsOfPixels(pmap, one, planeMask))
            if (!releaseCell(pmap, c.index(), cell)) first.note(XCB_ACCESS, pmap->mid);
    }
    first.raise();
}

void storeColors(Client &, const Request &r) {
    auto q = r.fixed<xcb_store_colors_request_t>();
    constexpr size_t kItem = sizeof(xcb_coloritem_t);
    if ((r.size() - sizeof q) % kItem) badLength();
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    std::vector<xColorItem> items;
    for (size_t offset = sizeof q; offset + kItem <= r.size(); offset += kItem) {
        xColorItem item{};
        item.pixel = r.card32(offset);
        item.red = r.card16(offset + 4);
        item.green = r.card16(offset + 6);
        item.blue = r.card16(offset + 8);
        item.flags = r.card8(offset + 10);
        items.push_back(item);
    }
    storeItems(pmap, items);
}

void storeNamedColor(Client &, const Request &r) {
    auto q = r.fixed<xcb_store_named_color_request_t>();
    const size_t n = r.order()(q.name_len);
    r.requireSize(sizeof q + n);
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    const server::Rgb colour = namedColour(pmap, r.string(sizeof q, n));
    xColorItem item{};
    item.pixel = r.order()(q.pixel);
    item.red = colour.red;
    item.green = colour.green;
    item.blue = colour.blue;
    item.flags = q.flags;
    storeItems(pmap, std::span(&item, 1));
}

void queryColors(Client &c, const Request &r) {
    auto q = r.fixed<xcb_query_colors_request_t>();
    r.requireAtLeast(sizeof q);
    if (r.size() % 4) badLength();
    ColormapPtr pmap = lookupColormap(r.order()(q.cmap));
    std::vector<server::Rgb> colours;
    for (size_t offset = sizeof q; offset < r.size(); offset += 4) {
        const uint32_t pixel = r.card32(offset);
        auto colour = server::QueryColor(pmap, pixel);
        if (!colour) badValue(pixel);
        colours.push_back(*colour);
    }
    xcb_query_colors_reply_t rep{};
    rep.colors_len = c.order()(static_cast<uint16_t>(colours.size()));
    WireWriter w = replyWriter(c, rep);
    for (const server::Rgb &colour : colours) {
        w.card16(colour.red);
        w.card16(colour.green);
        w.card16(colour.blue);
        w.card16(0);
    }
    c.sendReply(w);
}

}  // namespace em8::dispatch
