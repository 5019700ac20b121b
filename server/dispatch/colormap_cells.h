// Which client holds which cells of which colormap, so that FreeColors
// frees only a client's own cells (BadAccess for the others), a client's
// cells go when it does, and CopyColormapAndFree knows what to move.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "server.h"

namespace em8::dispatch {

struct HeldCell {
    server::CellRef cell;
    bool writable;
    int count;  // read-only: references held; writable: 1
};

// The client took these cells (one more reference of each read-only one).
void holdCells(ColormapPtr pmap, int client, std::span<const server::CellRef> cells, bool writable);
// Every cell of every pixel ORed with each combination of planeMask.
std::vector<server::CellRef> cellsOfPixels(ColormapPtr pmap, std::span<const uint32_t> pixels, uint32_t planeMask);
// Frees one allocation of the cell held by the client (through the
// server); false when the client holds none.
bool releaseCell(ColormapPtr pmap, int client, server::CellRef cell);
std::vector<HeldCell> cellsHeldBy(ColormapPtr pmap, int client);
// Frees what the client holds in every colormap.
void releaseClientCells(int client);

// Whether the client made the map with AllocAll (CopyColormapAndFree then
// copies the whole map).
void noteAllocAll(ColormapPtr pmap, int client);
bool madeWithAllocAll(ColormapPtr pmap, int client);
// Forgets a colormap that is being freed.
void forgetColormapCells(ColormapPtr pmap);

}  // namespace em8::dispatch
