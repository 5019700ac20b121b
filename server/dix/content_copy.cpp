// Moved windows keep their pixels: each part they still show is copied in
// the frame buffer from where it was.
#include "dix/content_copy.h"

#include <cstring>
#include <utility>
#include <vector>

#include "dix/window.h"
#include "server.h"
#include "window_copy.h"

namespace em8::server::dix {
namespace {

constexpr int kForgetGravity = 0;
constexpr int kStaticGravity = 10;

WindowCopyHandler &copyHandler() {
    static WindowCopyHandler handler;
    return handler;
}

// One copy: dest (screen coordinates, where the pixels go) takes the
// pixels dx, dy away from it.
struct Piece {
    WindowPtr win;  // the top of the subtree whose pixels these are
    Region dest;
    int dx, dy;
};

// Pieces that do not move are left out, but for the inside a resize keeps
// in place (NorthWest gravity, say): it copies nothing but keeps its pixels
// from being exposed.
void addPiece(std::vector<Piece> &pieces, WindowPtr pWin, Region source, int dx, int dy, const RegionRec &shows,
              bool keptInPlace = false) {
    if (dx == 0 && dy == 0 && !keptInPlace) return;
    source.translate(dx, dy).intersect(shows);
    if (!source.empty()) pieces.push_back(Piece{pWin, std::move(source), dx, dy});
}

// Where the inside's old contents go for a new size, from the window's
// origin: bit gravities 1 to 9 are NorthWest to SouthEast row by row.
void gravityShift(int gravity, int dw, int dh, int &sx, int &sy) {
    const int column = (gravity - 1) % 3, row = (gravity - 1) / 3;
    sx = column == 0 ? 0 : column == 1 ? dw / 2 : dw;
    sy = row == 0 ? 0 : row == 1 ? dh / 2 : dh;
}

void addPieces(std::vector<Piece> &pieces, const ClipUpdate &clips, const KeptContents &kept) {
    WindowPtr pWin = kept.win;
    const WindowSnapshot *old = clips.before(pWin);
    if (!old || !pWin->realized || !isInputOutput(pWin)) return;
    const int dx = pWin->drawable.x - old->x, dy = pWin->drawable.y - old->y;
    if (old->width == pWin->drawable.width && old->height == pWin->drawable.height) {
        // The whole subtree moves; a new border width is painted afresh.
        Region source(old->borderClip), shows(pWin->borderClip);
        if (old->borderWidth != pWin->borderWidth) {
            source.intersect(old->winSize());
            shows.intersect(pWin->winSize);
        }
        addPiece(pieces, pWin, std::move(source), dx, dy, shows.rec());
        return;
    }
    if (kept.bitGravity > kForgetGravity && kept.bitGravity <= kStaticGravity) {
        int sx = 0, sy = 0;
        if (kept.bitGravity != kStaticGravity) {
            gravityShift(kept.bitGravity, pWin->drawable.width - old->width, pWin->drawable.height - old->height, sx, sy);
            sx += dx, sy += dy;
        }
        addPiece(pieces, pWin, Region(old->clipList), sx, sy, pWin->clipList, true);
    }
    // Children keep their contents wherever their gravity took them.
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) {
        const WindowSnapshot *was = clips.before(child);
        if (!was || !child->realized || !isInputOutput(child)) continue;
        addPiece(pieces, child, Region(was->borderClip), child->drawable.x - was->x, child->drawable.y - was->y,
                 child->borderClip);
    }
}

uint8_t *pixelAt(PixmapPtr fb, int x, int y) {
    return static_cast<uint8_t *>(fb->devPrivate) + static_cast<std::ptrdiff_t>(y) * fb->devKind + x;
}

// Reads every piece's source first: one piece's destination may be
// another's source.
void copyPixels(PixmapPtr fb, const std::vector<Piece> &pieces) {
    std::vector<std::vector<uint8_t>> saved;
    for (const Piece &p : pieces) {
        std::vector<uint8_t> &bytes = saved.emplace_back();
        if (p.dx == 0 && p.dy == 0) continue;
        bytes.reserve(static_cast<std::size_t>(pixelCount(p.dest.rec())));
        for (const BoxRec &b : p.dest.boxes())
            for (int y = b.y1; y < b.y2; ++y) {
                const uint8_t *row = pixelAt(fb, b.x1 - p.dx, y - p.dy);
                bytes.insert(bytes.end(), row, row + (b.x2 - b.x1));
            }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].dx == 0 && pieces[i].dy == 0) continue;
        const uint8_t *from = saved[i].data();
        for (const BoxRec &b : pieces[i].dest.boxes())
            for (int y = b.y1; y < b.y2; ++y, from += b.x2 - b.x1) std::memcpy(pixelAt(fb, b.x1, y), from, b.x2 - b.x1);
    }
}

// Tells the handler, window by window, what of the subtree's pixels moved.
void reportCopied(WindowPtr pWin, const Region &copied) {
    if (!pWin->realized || !isInputOutput(pWin) || !overlaps(pWin->borderClip.extents, copied.extents())) return;
    Region shown(pWin->borderClip);
    shown.subtract(pWin->winSize).unite(pWin->clipList).intersect(copied);
    if (!shown.empty()) copyHandler()(pWin, shown.ptr());
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) reportCopied(child, copied);
}

}  // namespace

Region copyKeptContents(const ClipUpdate &clips, std::span<const KeptContents> kept) {
    std::vector<Piece> pieces;
    for (const KeptContents &k : kept) addPieces(pieces, clips, k);
    Region copied;
    if (pieces.empty()) return copied;
    copyPixels(FrameBuffer(pieces.front().win->drawable.pScreen), pieces);
    for (const Piece &p : pieces) {
        copied.unite(p.dest);
        if (copyHandler()) reportCopied(p.win, p.dest);
    }
    return copied;
}

}  // namespace em8::server::dix

namespace em8::server {

void SetWindowCopyHandler(WindowCopyHandler handler) { dix::copyHandler() = std::move(handler); }

}  // namespace em8::server
