// Ids of the wrong type everywhere a request names one (a GC as a window, a
// window as a colormap, a pixmap as a font...), in the request itself and in
// value-lists, and ids that belong to no client: each ends with the error
// Xvfb gives, naming the same id (Xvfb names none for a GC's value list:
// Xem8 names the id there, as the protocol says), and the survivor's window
// and pixels are intact.
#include <gtest/gtest.h>

#include "xserver_hostile_cases.h"

namespace {

using em8::test::HostileCase;
using em8::test::RawClient;
using em8::test::request;
using em8::test::Resources;
using em8::test::withId;
using em8::test::wireWords;
using Bytes = std::vector<uint8_t>;

// An id in the range of a client that does not exist.
constexpr uint32_t kNobodys = 0x1fe00123;
// The first of the ids Xem8 gives its own objects (server/dix/resources.cpp).
constexpr uint32_t kServersFirst = 0x00100000;

// A nonzero mask gets exactly one value, so callers must pass a mask with a single bit, and with
// mask 0 the value list stays empty. The parent and the value are the two places where a wrong id
// can go; the zeroed depth, class and visual mean CopyFromParent.
Bytes createWindow(const RawClient &c, const Resources &r, uint32_t parent, uint32_t mask, uint32_t value) {
    xcb_create_window_request_t q{};
    q.major_opcode = XCB_CREATE_WINDOW;
    // The new id is derived from one the client already has, so a complaint should be about the
    // parent or the value and not about the id being created.
    q.wid = c.wire(r.window + 100);
    q.parent = c.wire(parent);
    // A width or height of zero is itself a BadValue, so the size has to be nonzero to leave the
    // id as the only thing wrong.
    q.width = q.height = c.wire<uint16_t>(5);
    q.value_mask = c.wire(mask);
    return request(c, q, mask ? wireWords(c, {value}) : Bytes{});
}

// Carries one value, so the mask must have one bit set. The GC itself is a parameter, but the
// cases pass the client's real GC and put the wrong id in the value.
Bytes changeGC(const RawClient &c, uint32_t gc, uint32_t mask, uint32_t value) {
    xcb_change_gc_request_t q{};
    q.major_opcode = XCB_CHANGE_GC;
    q.gc = c.wire(gc);
    q.value_mask = c.wire(mask);
    return request(c, q, wireWords(c, {value}));
}

// Either the drawable or the GC can be the wrong id while the other is good. The single zero word
// is one point at 0,0, since a point is two 16-bit coordinates, and the zeroed coordinate mode is
// Origin.
Bytes polyPoint(const RawClient &c, uint32_t drawable, uint32_t gc) {
    xcb_poly_point_request_t q{};
    q.major_opcode = XCB_POLY_POINT;
    q.drawable = c.wire(drawable);
    q.gc = c.wire(gc);
    return request(c, q, wireWords(c, {0}));
}

// Takes three ids, so a case can spoil the source or the destination alone. Both origins stay at
// 0,0 and the area is a small nonzero one, which leaves nothing but the ids to object to.
Bytes copyArea(const RawClient &c, uint32_t src, uint32_t dst, uint32_t gc) {
    xcb_copy_area_request_t q{};
    q.major_opcode = XCB_COPY_AREA;
    q.src_drawable = c.wire(src);
    q.dst_drawable = c.wire(dst);
    q.gc = c.wire(gc);
    q.width = q.height = c.wire<uint16_t>(4);
    return request(c, q);
}

// The drawable only tells the server which screen the pixmap is for, yet it must still name a
// window or a pixmap; a font there has to be refused before the new id comes into being.
Bytes createPixmap(const RawClient &c, const Resources &r, uint32_t drawable) {
    xcb_create_pixmap_request_t q{};
    q.major_opcode = XCB_CREATE_PIXMAP;
    q.depth = 8;
    q.pid = c.wire(r.pixmap + 100);
    q.drawable = c.wire(drawable);
    q.width = q.height = c.wire<uint16_t>(4);
    return request(c, q);
}

// The mask stays 0, which is None and legal, and the hot spot stays at 0,0, so the source is the
// only id that can be refused.
Bytes createCursor(const RawClient &c, const Resources &r, uint32_t source) {
    xcb_create_cursor_request_t q{};
    q.major_opcode = XCB_CREATE_CURSOR;
    q.cid = c.wire(r.cursor + 100);
    q.source = c.wire(source);
    return request(c, q);
}

// The same wrong id stands as source font and as mask font, so the id named in the error does not
// depend on which of the two the server looks up first.
Bytes glyphCursor(const RawClient &c, const Resources &r, uint32_t font) {
    xcb_create_glyph_cursor_request_t q{};
    q.major_opcode = XCB_CREATE_GLYPH_CURSOR;
    q.cid = c.wire(r.cursor + 100);
    q.source_font = q.mask_font = c.wire(font);
    q.source_char = c.wire<uint16_t>(68);
    q.mask_char = c.wire<uint16_t>(69);
    return request(c, q);
}

Bytes allocColor(const RawClient &c, uint32_t colormap) {
    xcb_alloc_color_request_t q{};
    q.major_opcode = XCB_ALLOC_COLOR;
    q.cmap = c.wire(colormap);
    return request(c, q);
}

// The property is a predefined atom and the zeroed type is AnyPropertyType, so neither can raise
// an error of its own before or after the window is looked up.
Bytes getProperty(const RawClient &c, uint32_t window) {
    xcb_get_property_request_t q{};
    q.major_opcode = XCB_GET_PROPERTY;
    q.window = c.wire(window);
    q.property = c.wire<uint32_t>(XCB_ATOM_WM_NAME);
    q.long_length = c.wire<uint32_t>(10);
    return request(c, q);
}

// The value mask stays 0, so no value list follows and the drawable is the only id besides the new
// GC's.
Bytes createGC(const RawClient &c, const Resources &r, uint32_t drawable) {
    xcb_create_gc_request_t q{};
    q.major_opcode = XCB_CREATE_GC;
    q.cid = c.wire(r.gc + 100);
    q.drawable = c.wire(drawable);
    return request(c, q);
}

// The zeroed time is CurrentTime, so the request is not dropped as out of date. Ids 0 and 1 mean
// None and PointerRoot here and are legal, so a wrong id has to be some other number.
Bytes setInputFocus(const RawClient &c, uint32_t window) {
    xcb_set_input_focus_request_t q{};
    q.major_opcode = XCB_SET_INPUT_FOCUS;
    q.revert_to = XCB_INPUT_FOCUS_PARENT;
    q.focus = c.wire(window);
    return request(c, q);
}

Bytes copyColormap(const RawClient &c, const Resources &r, uint32_t source) {
    xcb_copy_colormap_and_free_request_t q{};
    q.major_opcode = XCB_COPY_COLORMAP_AND_FREE;
    q.mid = c.wire(r.colormap + 100);
    q.src_cmap = c.wire(source);
    return request(c, q);
}

Bytes recolorCursor(const RawClient &c, uint32_t cursor) {
    xcb_recolor_cursor_request_t q{};
    q.major_opcode = XCB_RECOLOR_CURSOR;
    q.cursor = c.wire(cursor);
    return request(c, q);
}

// Makes one table row for a request that consists of a single id. The opcode and the member name
// are pasted into the lambda as text, so it captures nothing; ONE_ID("FontAsGCToFree",
// XCB_FREE_GC, font) sends FreeGC with r.font.
#define ONE_ID(name, opcode, member)                                                                  \
    {                                                                                                 \
        name, [](const RawClient &c, const Resources &r) { return withId(c, opcode, r.member); }     \
    }

// Each row holds a name, which becomes the test's name, and a function that builds the bytes to
// send. The third string stands only on the ChangeGC rows and says which resource the error must
// name, for the requests where the two servers differ on that. A new ChangeGC row with a wrong id
// in its value needs it too.
const HostileCase kCases[] = {
    // The request's own id of another type.
    ONE_ID("GCAsWindowToMap", XCB_MAP_WINDOW, gc),
    ONE_ID("PixmapAsWindowToDestroy", XCB_DESTROY_WINDOW, pixmap),
    ONE_ID("FontAsWindowToQuery", XCB_QUERY_TREE, font),
    ONE_ID("WindowAsColormapToInstall", XCB_INSTALL_COLORMAP, window),
    ONE_ID("GCAsColormapToFree", XCB_FREE_COLORMAP, gc),
    ONE_ID("PixmapAsFontToClose", XCB_CLOSE_FONT, pixmap),
    ONE_ID("WindowAsFontToQuery", XCB_QUERY_FONT, window),
    ONE_ID("FontAsGCToFree", XCB_FREE_GC, font),
    ONE_ID("WindowAsPixmapToFree", XCB_FREE_PIXMAP, window),
    ONE_ID("CursorAsPixmapToFree", XCB_FREE_PIXMAP, cursor),
    ONE_ID("WindowAsCursorToFree", XCB_FREE_CURSOR, window),
    ONE_ID("ColormapAsDrawableToMeasure", XCB_GET_GEOMETRY, colormap),
    ONE_ID("ColormapAsWindowToListItsColormaps", XCB_LIST_INSTALLED_COLORMAPS, colormap),
    {"CursorAsCursorToRecolourIsFineButAWindowIsNot",
     [](const RawClient &c, const Resources &r) { return recolorCursor(c, r.window); }},
    {"ColormapAsDrawableToDrawOn", [](const RawClient &c, const Resources &r) { return polyPoint(c, r.colormap, r.gc); }},
    {"WindowAsGCToDrawWith", [](const RawClient &c, const Resources &r) { return polyPoint(c, r.pixmap, r.window); }},
    {"GCAsSourceToCopy", [](const RawClient &c, const Resources &r) { return copyArea(c, r.gc, r.pixmap, r.gc); }},
    {"FontAsDestinationToCopy", [](const RawClient &c, const Resources &r) { return copyArea(c, r.pixmap, r.font, r.gc); }},
    {"FontAsDrawableOfAPixmap", [](const RawClient &c, const Resources &r) { return createPixmap(c, r, r.font); }},
    {"GCAsDrawableOfAGC", [](const RawClient &c, const Resources &r) { return createGC(c, r, r.gc); }},
    {"PixmapAsParent", [](const RawClient &c, const Resources &r) { return createWindow(c, r, r.pixmap, 0, 0); }},
    {"WindowAsCursorSource", [](const RawClient &c, const Resources &r) { return createCursor(c, r, r.window); }},
    {"GCAsCursorFont", [](const RawClient &c, const Resources &r) { return glyphCursor(c, r, r.gc); }},
    {"PixmapAsColormapToAllocateIn", [](const RawClient &c, const Resources &r) { return allocColor(c, r.pixmap); }},
    {"GCAsWindowOfAProperty", [](const RawClient &c, const Resources &r) { return getProperty(c, r.gc); }},
    {"PixmapAsFocus", [](const RawClient &c, const Resources &r) { return setInputFocus(c, r.pixmap); }},
    {"WindowAsColormapToCopy", [](const RawClient &c, const Resources &r) { return copyColormap(c, r, r.window); }},
    // Ids of the wrong type in value-lists.
    {"WindowAsColormapOfAWindow",
     [](const RawClient &c, const Resources &r) { return createWindow(c, r, r.root, XCB_CW_COLORMAP, r.window); }},
    {"PixmapAsCursorOfAWindow",
     [](const RawClient &c, const Resources &r) { return createWindow(c, r, r.root, XCB_CW_CURSOR, r.pixmap); }},
    {"GCAsBackgroundPixmap",
     [](const RawClient &c, const Resources &r) { return createWindow(c, r, r.root, XCB_CW_BACK_PIXMAP, r.gc); }},
    {"FontAsBorderPixmap",
     [](const RawClient &c, const Resources &r) { return createWindow(c, r, r.root, XCB_CW_BORDER_PIXMAP, r.font); }},
    {"GCAsFontOfAGC", [](const RawClient &c, const Resources &r) { return changeGC(c, r.gc, XCB_GC_FONT, r.gc); }, "gc"},
    {"WindowAsTileOfAGC", [](const RawClient &c, const Resources &r) { return changeGC(c, r.gc, XCB_GC_TILE, r.window); }, "window"},
    {"CursorAsStippleOfAGC",
     [](const RawClient &c, const Resources &r) { return changeGC(c, r.gc, XCB_GC_STIPPLE, r.cursor); }, "cursor"},
    {"WindowAsClipMaskOfAGC",
     [](const RawClient &c, const Resources &r) { return changeGC(c, r.gc, XCB_GC_CLIP_MASK, r.window); }, "window"},
    // Ids of nobody, and of the server.
    {"NobodysWindowToMap", [](const RawClient &c, const Resources &) { return withId(c, XCB_MAP_WINDOW, kNobodys); }},
    {"NobodysGCToDrawWith", [](const RawClient &c, const Resources &r) { return polyPoint(c, r.pixmap, kNobodys); }},
    {"NobodysParent", [](const RawClient &c, const Resources &r) { return createWindow(c, r, kNobodys, 0, 0); }},
    {"NobodyToKill", [](const RawClient &c, const Resources &) { return withId(c, XCB_KILL_CLIENT, kNobodys); }},
    ONE_ID("DefaultColormapAsWindowToMap", XCB_MAP_WINDOW, defaultColormap),
    ONE_ID("RootAsGCToFree", XCB_FREE_GC, root),
    {"IdZeroAsAWindowToMap", [](const RawClient &c, const Resources &) { return withId(c, XCB_MAP_WINDOW, 0); }},
    // Xem8's own pixmaps and GCs (the frame buffer, the 24-bit target and
    // its GC sit just above the server's first id) are nobody's to name.
    {"TheServersOwnPixmapsAndGCs", [](const RawClient &c, const Resources &r) {
         // Gathers forty requests in one buffer: five for each of eight ids, so one case covers
         // the lot.
         Bytes b;
         auto add = [&b](const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); };
         // Covers 0x00100001 to 0x00100008. The first id itself is left out, and the upper bound
         // has to grow if the server comes to make more objects of its own at start.
         for (uint32_t id = kServersFirst + 1; id < kServersFirst + 9; ++id) {
             xcb_get_image_request_t q{};
             // Reading is tried as well as drawing, because a GetImage that went through would
             // answer with pixels where an error is due. All planes are asked for and the area is
             // nonzero, so the drawable decides the outcome.
             q.major_opcode = XCB_GET_IMAGE;
             q.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
             q.drawable = c.wire(id);
             q.width = c.wire<uint16_t>(8);
             q.height = c.wire<uint16_t>(4);
             q.plane_mask = c.wire(~0u);
             add(request(c, q));
             add(polyPoint(c, id, r.gc));
             // The same id now stands as the GC, with a real pixmap to draw on, so the server has
             // to get as far as looking up the GC.
             add(polyPoint(c, r.pixmap, id));
             // The two frees come after the uses of the same id: a free that went through would
             // otherwise make the later uses fail and hide that they had been possible.
             add(withId(c, XCB_FREE_PIXMAP, id));
             add(withId(c, XCB_FREE_GC, id));
         }
         return b;
     }},
    // Several in a row, each with its own error.
    {"ThreeWrongIdsInARow", [](const RawClient &c, const Resources &r) {
         // Three different lookups fail one after the other: a GC as a window, a window as a GC
         // and a font as a colormap. The server has to stay in step with the stream after each to
         // answer the next.
         Bytes b = withId(c, XCB_MAP_WINDOW, r.gc);
         for (const Bytes &more : {withId(c, XCB_FREE_GC, r.window), allocColor(c, r.font)})
             b.insert(b.end(), more.begin(), more.end());
         return b;
     }},
};

#undef ONE_ID

// Adds nothing to the shared fixture; a class of its own gives these cases their own suite name,
// apart from the other tables that use the same fixture.
class XserverHostileIds : public em8::test::HostileCaseTest {};

TEST_P(XserverHostileIds, AnsweredAsXvfbAnswersAndTheOthersAreIntact) { expectAnsweredAsOnXvfb(); }

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores, so
// a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(WrongTypes, XserverHostileIds, ::testing::ValuesIn(kCases),
                         [](const auto &p) { return std::string(p.param.name); });

}  // namespace
