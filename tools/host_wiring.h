// How a program that loads the module wires it into a screen of the
// substitute server, as a host server would: the screen's GC creation,
// window painting, backing-store and colormap hooks go to the module's
// entry points, and the module is told the screen's target.
#pragma once

#include "em8to24.h"
#include "server/direct_drawing.h"
#include "server/server.h"

namespace em8 {

// Returns false when the module refused the screen (em8to24Init gave 0);
// the hooks are then left on the plain renderer.
inline bool wireModule(ScreenPtr pScreen, void *hostArg = nullptr) {
    server::Target target = server::GetTarget(pScreen);
    if (!em8to24Init(pScreen, hostArg, &target.drawable->drawable, target.gc)) return false;
    pScreen->CreateGC = em8to24CreateGC;
    pScreen->DestroyGC = em8to24DestroyGC;
    pScreen->PaintWindowBackground = em8to24PaintWindow;
    pScreen->PaintWindowBorder = em8to24PaintWindow;
    pScreen->RestoreAreas = em8to24RestoreAreas;
    pScreen->StoreColors = em8to24StoreColors;
    pScreen->InstallColormap = em8to24InstallColormap;
    pScreen->UninstallColormap = em8to24UninstallColormap;
    // Pixels a tree change copies in the frame buffer show on the target.
    server::SetWindowCopyHandler([](WindowPtr pWin, RegionPtr copied) { em8to24SiphonArea(&pWin->drawable, copied); });
    // While translation is held for an enclosing operation the module's span
    // slots only call the renderer's filler: glyphs may be written directly.
    draw::letDirectDrawingPast(em8to24GenFillSpans, [] { return em8to24Defer > 0; });
    draw::letDirectDrawingPast(em8to24SolidFillSpans, [] { return em8to24Defer > 0; });
    return true;
}

}  // namespace em8
