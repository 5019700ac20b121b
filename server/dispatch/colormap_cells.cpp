/*
 * Keeps a ledger, by colormap id and client index, of the cells each client holds, beside the
 * server's own cell state. holdCells only records cells already taken, whereas releaseCell and
 * releaseClientCells update the ledger and free the cells through the server. A map's record
 * appears on first use and goes with forgetColormapCells.
 */
#include "dispatch/colormap_cells.h"

#include <map>
#include <set>

namespace em8::dispatch {
namespace {

struct ClientCells {
    std::map<server::CellRef, int> readOnly;  // cell → references
    std::set<server::CellRef> writable;
};

struct MapCells {
    std::map<int, ClientCells> clients;
    int allocAllBy = 0;  // the client that made it with AllocAll, or 0
};

// By colormap id: a freed map's record is forgotten before its id can be reused.
std::map<XID, MapCells> &maps() {
    static std::map<XID, MapCells> m;
    return m;
}

}  // namespace

// A read-only cell listed twice counts as two references, while a writable cell is held once
// however often it is listed.
void holdCells(ColormapPtr pmap, int client, std::span<const server::CellRef> cells, bool writable) {
    ClientCells &held = maps()[pmap->mid].clients[client];
    for (const server::CellRef &cell : cells) {
        if (writable)
            held.writable.insert(cell);
        else
            ++held.readOnly[cell];
    }
}

std::vector<server::CellRef> cellsOfPixels(ColormapPtr pmap, std::span<const uint32_t> pixels, uint32_t planeMask) {
    // Starting from 0 keeps the plain pixel in the result. For planeMask 0x5 the list grows from
    // {0} to {0, 1} to {0, 1, 4, 5}. The loop's test of bit itself ends it when the shift runs
    // past bit 31.
    std::vector<uint32_t> subsets{0};
    for (uint32_t bit = 1; bit && bit <= planeMask; bit <<= 1)
        if (planeMask & bit)
            for (size_t i = 0, n = subsets.size(); i < n; ++i) subsets.push_back(subsets[i] | bit);
    // The set merges repeats, since different pixels can name the same cell in a channel.
    std::set<server::CellRef> cells;
    for (uint32_t pixel : pixels)
        for (uint32_t s : subsets)
            for (const server::CellRef &cell : server::PixelCells(pmap, pixel | s)) cells.insert(cell);
    return {cells.begin(), cells.end()};
}

bool releaseCell(ColormapPtr pmap, int client, server::CellRef cell) {
    auto m = maps().find(pmap->mid);
    if (m == maps().end()) return false;
    auto c = m->second.clients.find(client);
    if (c == m->second.clients.end()) return false;
    ClientCells &held = c->second;
    if (held.writable.erase(cell)) return server::FreeCell(pmap, cell);
    auto ro = held.readOnly.find(cell);
    if (ro == held.readOnly.end()) return false;
    // The entry goes at zero, so a further release returns false and cellsHeldBy reports no empty
    // holding.
    if (--ro->second == 0) held.readOnly.erase(ro);
    return server::FreeCell(pmap, cell);
}

std::vector<HeldCell> cellsHeldBy(ColormapPtr pmap, int client) {
    std::vector<HeldCell> out;
    auto m = maps().find(pmap->mid);
    if (m == maps().end()) return out;
    auto c = m->second.clients.find(client);
    if (c == m->second.clients.end()) return out;
    for (const auto &[cell, count] : c->second.readOnly) out.push_back({cell, false, count});
    for (const server::CellRef &cell : c->second.writable) out.push_back({cell, true, 1});
    return out;
}

void releaseClientCells(int client) {
    for (auto &[mid, cells] : maps()) {
        // Cleared so that a later client given the same index is not taken for the map's maker.
        if (cells.allocAllBy == client) cells.allocAllBy = 0;
        auto c = cells.clients.find(client);
        if (c == cells.clients.end()) continue;
        // The ledger stores only ids, so the map is looked up again; if the id no longer names a
        // colormap, the holdings are dropped without freeing cells.
        auto r = server::LookupResource(mid);
        auto *pmap = r && r->type == RT_COLORMAP ? static_cast<ColormapPtr>(r->value) : nullptr;
        if (pmap) {
            for (const server::CellRef &cell : c->second.writable) server::FreeCell(pmap, cell);
            // FreeCell drops one reference per call, so a cell held three times needs three calls.
            for (const auto &[cell, count] : c->second.readOnly)
                for (int i = 0; i < count; ++i) server::FreeCell(pmap, cell);
        }
        cells.clients.erase(c);
    }
}

void noteAllocAll(ColormapPtr pmap, int client) { maps()[pmap->mid].allocAllBy = client; }

// Uses find because indexing would create a record for a map merely asked about.
bool madeWithAllocAll(ColormapPtr pmap, int client) {
    auto m = maps().find(pmap->mid);
    return m != maps().end() && m->second.allocAllBy == client;
}

void forgetColormapCells(ColormapPtr pmap) { maps().erase(pmap->mid); }

}  // namespace em8::dispatch
