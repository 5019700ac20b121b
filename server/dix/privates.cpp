// GC private indexes and per-screen reservations.
#include "privates.h"

#include <algorithm>
#include <array>
#include <vector>

#include "observe/record.h"

extern "C" {
uint32_t serverGeneration = 1;
int cfbGCPrivateIndex = -1;  // allocated when the first screen of a generation is added
}

namespace em8::server {

namespace {

// Both the number of indexes handed out and the next one to hand out, so valid indexes run from 0
// to indexCount - 1.
int indexCount = 0;
std::array<std::vector<unsigned>, MAXSCREENS> reserved;

bool screenOk(const ScreenRec *pScreen) {
    return pScreen && pScreen->myNum >= 0 && pScreen->myNum < MAXSCREENS;
}

}  // namespace

int newGCPrivateIndex() {
    return indexCount++;
}

int gcPrivateIndexCount() {
    return indexCount;
}

// The span looks straight into the screen's vector: a later reservation may reallocate it, so use
// the span before reserving again. An invalid screen gives an empty span.
std::span<const unsigned> gcPrivateSizes(const ScreenRec *pScreen) {
    if (!screenOk(pScreen)) return {};
    return reserved[static_cast<std::size_t>(pScreen->myNum)];
}

// An index must have been handed out in this generation before bytes can be reserved at it.
bool reserveGCPrivate(const ScreenRec *pScreen, int index, unsigned amount) {
    if (!screenOk(pScreen) || index < 0 || index >= indexCount) return false;
    auto &sizes = reserved[static_cast<std::size_t>(pScreen->myNum)];
    const auto slot = static_cast<std::size_t>(index);
    // Lower indexes that have no reservation yet are filled with 0: a first request for 12 bytes
    // at index 2 leaves {0, 0, 12}.
    if (sizes.size() <= slot) sizes.resize(slot + 1, 0);
    // Asking twice for one index keeps the larger area.
    sizes[slot] = std::max(sizes[slot], amount);
    return true;
}

void resetGCPrivates() {
    indexCount = 0;
    for (auto &sizes : reserved) sizes.clear();
    // AddScreen takes the negative value as its cue to allocate the renderer's index again.
    cfbGCPrivateIndex = -1;
}

}  // namespace em8::server

extern "C" {

int AllocateGCPrivateIndex(void) {
    int result = em8::server::newGCPrivateIndex();
    em8::observe::note("AllocateGCPrivateIndex", {}, result);
    return result;
}

Bool AllocateGCPrivate(ScreenPtr pScreen, int index, unsigned int amount) {
    Bool result = FALSE;
    // A tripped fault skips the reservation altogether, so the FALSE returned also means that
    // nothing was recorded.
    if (!em8::observe::faults().allocateGCPrivate.trip())
        result = em8::server::reserveGCPrivate(pScreen, index, amount);
    em8::observe::note("AllocateGCPrivate",
                       {pScreen ? pScreen->myNum : -1, index, static_cast<std::intptr_t>(amount)},
                       result);
    return result;
}

}  // extern "C"
