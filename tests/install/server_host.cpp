// A C++ program that takes the substitute server as the module's host,
// built from the installed tree alone: one screen with the module wired
// in, a red rectangle drawn through it, the 24-bit target read back.
#include <server/host_wiring.h>

#include <cstdio>

int main() {
    using namespace em8::server;
    ScreenPtr screen = AddScreen({.width = 32, .height = 16});
    if (screen == nullptr || !em8::wireModule(screen)) return 1;
    auto *colormap = static_cast<ColormapPtr>(LookupIDByType(screen->defColormap, RT_COLORMAP));
    const std::optional<uint32_t> red = AllocColor(colormap, 0xffff, 0, 0);
    if (!red) return 1;
    DrawablePtr root = &screen->root->drawable;
    GCValues values;
    values.foreground = *red;
    GCPtr gc = CreateGC(root, GCForeground, values);
    if (gc == nullptr) return 1;
    ValidateGC(root, gc);
    xRectangle rect = {4, 2, 8, 8};
    gc->ops->PolyFillRect(root, gc, 1, &rect);
    const uint32_t inside = TargetPixel(screen, 5, 3), outside = TargetPixel(screen, 20, 12);
    FreeGC(gc);
    ResetServer();
    if ((inside & 0xffffff) != 0x0000ff || outside == inside) {
        std::printf("target shows %06x inside, %06x outside\n", inside, outside);
        return 1;
    }
    std::printf("server host ok: the module drew red on the target\n");
    return 0;
}
