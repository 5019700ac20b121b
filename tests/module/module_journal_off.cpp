// With the journal off, the host calls the module makes build nothing: no
// entry, no argument list, no name string.  Counted with the program's own
// operator new, through the services themselves and through window
// requests that reach them by way of the module (requests whose renderer
// routines allocate nothing of their own: the mi drawing layer and the
// image path keep working storage of theirs).
#include <cstdlib>
#include <new>

#include "support/painted_window.h"

// GCC pairs new expressions with these replacements' free() and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Every form of the plain operators, so that each allocation is paired
// with its release whatever runtime (a sanitizer's) is beneath.
namespace {

bool counting = false;
std::size_t allocations = 0;

void *counted(std::size_t size) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void *countedOrThrow(std::size_t size) {
    if (void *p = counted(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void *operator new(std::size_t size) { return countedOrThrow(size); }
void *operator new[](std::size_t size) { return countedOrThrow(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return counted(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return counted(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace em8::test {
namespace {

// Allocations by operator new while `work` runs.
template <class Work>
std::size_t allocationsDuring(Work work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

class JournalOff : public PaintedWindow {
protected:
    // The services the module calls, each once.
    void callServices() {
        Xfree(Xalloc(16));
        LookupIDByType(colours->id(), RT_COLORMAP);
        FindWindowWithOptional(win);
        RegionRec r;
        BoxRec box{0, 0, 4, 4};
        miRegionInit(&r, &box, 0);
        miIntersect(&r, &r, &win->clipList);
        miTranslateRegion(&r, 1, 1);
        miFindMaxBand(&r);
        miRegionUninit(&r);
        xRectangle rect{0, 0, 2, 2};
        miRegionDestroy(miRectsToRegion(1, &rect, 0));
    }
};

TEST_F(JournalOff, TheServicesAllocateNothing) {
    EXPECT_EQ(allocationsDuring([this] { callServices(); }), 0u);
    // The counter sees the journal's own work when it is on.
    observe::journal().enable(true);
    EXPECT_GT(allocationsDuring([this] { callServices(); }), 0u);
    observe::journal().enable(false);
}

TEST_F(JournalOff, WindowRequestsThroughTheModuleAllocateNothingForTheJournal) {
    auto requests = [this] {
        xRectangle rect{5, 6, 7, 3};
        gc->ops->PolyFillRect(winDraw(), gc, 1, &rect);
        gc->ops->CopyArea(winDraw(), winDraw(), gc, 0, 0, 10, 10, 20, 20);
        DDXPointRec points[] = {{3, 4}, {3, 5}};
        int widths[] = {9, 4};
        gc->ops->FillSpans(winDraw(), gc, 2, points, widths, TRUE);
    };
    requests();  // first use: whatever the renderer sets up once
    const std::size_t off = allocationsDuring(requests);
    observe::journal().enable(true);
    const std::size_t on = allocationsDuring(requests);
    observe::journal().enable(false);
    EXPECT_EQ(off, 0u);
    EXPECT_GT(on, off);
}

}  // namespace
}  // namespace em8::test
