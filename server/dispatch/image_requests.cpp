// The image requests: PutImage in the three formats and GetImage in XY and
// Z format.  Images are in the server's formats from the connection set-up
// (least significant byte and bit first, scanline unit and pad 32), which
// are also how depth-1 and depth-8 pixels lie in memory: image bytes pass
// through unchanged whatever the client's byte order.
#include <xcb/xproto.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "dispatch/damage.h"
#include "dispatch/drawing_context.h"
#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "dispatch/screens.h"
#include "server.h"

namespace em8::dispatch {
namespace {

constexpr size_t kScanlinePad = 32;  // bits

// Bytes of one scanline of `bits` bits, padded to the scanline pad.
size_t scanlineBytes(size_t bits) { return (bits + kScanlinePad - 1) / kScanlinePad * (kScanlinePad / 8); }

// Bytes of an image: XY formats hold one bitmap a plane; Z format a byte a
// pixel at depth 8 and a bit at depth 1.
size_t imageBytes(int format, int depth, size_t width, size_t height, size_t leftPad) {
    if (format == XCB_IMAGE_FORMAT_Z_PIXMAP) return scanlineBytes(width * (depth == 1 ? 1 : 8)) * height;
    const size_t planes = format == XCB_IMAGE_FORMAT_XY_BITMAP ? 1 : static_cast<size_t>(depth);
    return scanlineBytes(width + leftPad) * height * planes;
}

void putImage(Client &, const Request &r) {
    auto q = r.fixed<xcb_put_image_request_t>();
    const Drawing d = beginDrawing(r.order()(q.drawable), r.order()(q.gc));
    const int format = r.data();
    if (format > XCB_IMAGE_FORMAT_Z_PIXMAP) badValue(static_cast<uint32_t>(format));
    const int depth = q.depth;
    if (format == XCB_IMAGE_FORMAT_XY_BITMAP ? depth != 1 : depth != d.drawable->depth) badMatch();
    if (format == XCB_IMAGE_FORMAT_Z_PIXMAP ? q.left_pad != 0 : q.left_pad >= kScanlinePad) badMatch();
    const uint16_t width = r.order()(q.width), height = r.order()(q.height);
    const size_t bytes = imageBytes(format, depth, width, height, q.left_pad);
    r.requireSize(sizeof q + bytes);
    if (bytes == 0) return;
    // The renderer reads the image in place; a copy keeps it aligned.
    auto data = r.bytes(sizeof q, bytes);
    std::span<uint32_t> image = scratch<uint32_t>((bytes + 3) / 4);
    std::memcpy(image.data(), data.data(), bytes);
    const int x = static_cast<int16_t>(r.order()(q.dst_x)), y = static_cast<int16_t>(r.order()(q.dst_y));
    d.gc->ops->PutImage(d.drawable, d.gc, depth, x, y, width, height, q.left_pad, format,
                        reinterpret_cast<char *>(image.data()));
    recordDrawn(d, {x, y, long{x} + width, long{y} + height});
}

// GetImage's rectangle (drawable coordinates) must lie inside a pixmap, or
// inside a viewable window's outside edges and the screen.
void checkReadable(DrawablePtr pDraw, int x, int y, int width, int height) {
    const long x2 = long{x} + width, y2 = long{y} + height;
    if (pDraw->type == DRAWABLE_PIXMAP) {
        if (x < 0 || y < 0 || x2 > pDraw->width || y2 > pDraw->height) badMatch();
        return;
    }
    auto *pWin = reinterpret_cast<WindowPtr>(pDraw);
    if (!pWin->viewable) badMatch();
    const int bw = pWin->borderWidth;
    if (x < -bw || y < -bw || x2 > long{pDraw->width} + bw || y2 > long{pDraw->height} + bw) badMatch();
    const long sx = long{pDraw->x} + x, sy = long{pDraw->y} + y;
    const ScreenPtr pScreen = pDraw->pScreen;
    if (sx < 0 || sy < 0 || sx + width > pScreen->width || sy + height > pScreen->height) badMatch();
}

void getImage(Client &c, const Request &r) {
    auto q = r.fixed<xcb_get_image_request_t>();
    r.requireSize(sizeof q);
    const int format = r.data();
    if (format != XCB_IMAGE_FORMAT_XY_PIXMAP && format != XCB_IMAGE_FORMAT_Z_PIXMAP)
        badValue(static_cast<uint32_t>(format));
    DrawablePtr pDraw = lookupDrawnDrawable(r.order()(q.drawable));
    const int x = static_cast<int16_t>(r.order()(q.x)), y = static_cast<int16_t>(r.order()(q.y));
    const uint16_t width = r.order()(q.width), height = r.order()(q.height);
    checkReadable(pDraw, x, y, width, height);
    const int depth = pDraw->depth;
    const uint32_t depthPlanes = depth >= 32 ? ~0u : (1u << depth) - 1;
    const uint32_t planeMask = r.order()(q.plane_mask) & depthPlanes;
    // XY format carries only the planes of the mask.
    const size_t total = format == XCB_IMAGE_FORMAT_Z_PIXMAP
                             ? imageBytes(format, depth, width, height, 0)
                             : imageBytes(format, std::popcount(planeMask), width, height, 0);
    xcb_get_image_reply_t rep{};
    rep.depth = static_cast<uint8_t>(depth);
    if (pDraw->type == DRAWABLE_WINDOW)
        if (VisualPtr v = windowVisual(reinterpret_cast<WindowPtr>(pDraw))) rep.visual = c.order()(v->vid);
    // The image is read into storage kept from one request to the next and
    // written out after the reply's head, with no copy in between.
    const std::span<uint32_t> words = scratch<uint32_t>((total + 3) / 4);
    // Planes outside the mask read as 0: with none left there is nothing to read.
    if (total > 0 && planeMask != 0 && pDraw->pScreen->GetImage)
        pDraw->pScreen->GetImage(pDraw, x, y, width, height, static_cast<unsigned>(format), planeMask,
                                 reinterpret_cast<char *>(words.data()));
    else
        std::fill(words.begin(), words.end(), 0u);
    WireWriter w = replyWriter(c, rep);
    c.sendReply(w, {reinterpret_cast<const uint8_t *>(words.data()), total});
}

constexpr RequestEntry kRequests[] = {
    {XCB_PUT_IMAGE, "PutImage", putImage},
    {XCB_GET_IMAGE, "GetImage", getImage},
};

}  // namespace

std::span<const RequestEntry> imageRequests() { return kRequests; }

}  // namespace em8::dispatch
