/* A C program that wires the module as a host does, built from the
 * installed tree alone: the module's flags for the header, the substitute
 * server as the host that defines the services the module calls (this
 * program calls two of them itself). */
#include <em8to24.h>

#include <stdio.h>
#include <string.h>

/* Plain C that compiles as C++ too. */
int main(void) {
    ScreenRec screen;
    GCOps ops = em8to24Ops;
    em8to24GCPrivRec priv;
    memset(&screen, 0, sizeof screen);
    memset(&priv, 0, sizeof priv);

    screen.myNum = EM8TO24_MAXSCREENS - 1;
    screen.CreateGC = em8to24CreateGC;
    screen.DestroyGC = em8to24DestroyGC;
    screen.PaintWindowBackground = em8to24PaintWindow;
    screen.PaintWindowBorder = em8to24PaintWindow;
    screen.RestoreAreas = em8to24RestoreAreas;
    screen.StoreColors = em8to24StoreColors;
    screen.InstallColormap = em8to24InstallColormap;
    screen.UninstallColormap = em8to24UninstallColormap;
    priv.FillSpans = em8to24GenFillSpans;
    if (ops.FillSpans == NULL || em8to24GCFuncs.ValidateGC != em8to24ValidateGC) return 1;
    void *block = Xalloc(sizeof priv);
    if (block == NULL) return 1;
    Xfree(block);
    printf("module host wiring ok (%d screens, %zu-byte GC private)\n", screen.myNum + 1,
           sizeof priv);
    return 0;
}
