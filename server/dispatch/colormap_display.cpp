/*
 * Retranslates what windows already show after a colormap change, either down a window's subtree
 * or across the windows using a map. Both paths end in translateShown, which adds to the batched
 * damage or translates at once.
 */
#include "dispatch/colormap_display.h"

#include "dispatch/damage.h"
#include "em8to24.h"
#include "server.h"

namespace em8::dispatch {
namespace {

void translateShown(WindowPtr pWin) {
    if (!pWin->viewable || pWin->drawable.c_class != InputOutput) return;
    // Batched: translated with the rest of the damage, before it is seen.
    server::WithShownArea(pWin, [&](RegionPtr shown) {
        if (damageBatching()) recordScreenDamage(pWin->drawable.pScreen, *shown);
        else em8to24SiphonArea(&pWin->drawable, shown);
    });
}

}  // namespace

void showWindowColormap(WindowPtr pWin) {
    if (!pWin) return;
    translateShown(pWin);
    // A child with its own optional record ends the descent, along with its whole subtree.
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib)
        if (!child->optional) showWindowColormap(child);
}

void showColormap(ColormapPtr pmap) {
    if (!pmap) return;
    for (WindowPtr pWin : server::WindowsWithColormap(pmap->pScreen, pmap->mid)) translateShown(pWin);
}

}  // namespace em8::dispatch
