/* Every host service of the substitute server: those the module calls
 * (module_needs.h) and those only the server and its programs use, with
 * the host's constants.  The server-side header; the module's own public
 * header includes none of this beyond module_needs.h. */
#ifndef EM8_HOST_SERVICES_H
#define EM8_HOST_SERVICES_H

#include "colormap.h"
#include "constants.h"
#include "drawable.h"
#include "font.h"
#include "gc.h"
#include "module_needs.h"
#include "types.h"

EM8_EXTERN_C_BEGIN

/* Regions beyond those the module calls. */
RegionPtr miRegionCreate(BoxPtr rect, int size);
void miRegionInit(RegionPtr pReg, BoxPtr rect, int size);
void miRegionUninit(RegionPtr pReg);
Bool miRegionCopy(RegionPtr dst, RegionPtr src);
Bool miUnion(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2);
Bool miSubtract(RegionPtr regD, RegionPtr regM, RegionPtr regS);
Bool miInverse(RegionPtr newReg, RegionPtr reg1, BoxPtr invRect);
int miRectIn(RegionPtr region, BoxPtr prect); /* rgnOUT 0, rgnIN 1, rgnPART 2 */
Bool miPointInRegion(RegionPtr pReg, int x, int y, BoxPtr box);
Bool miRegionNotEmpty(RegionPtr pReg);
void miRegionEmpty(RegionPtr pReg);
void miRegionReset(RegionPtr pReg, BoxPtr pBox);
extern RegDataRec miEmptyData; /* size 0, numRects 0 */

#define rgnOUT 0
#define rgnIN 1
#define rgnPART 2

/* 8-bit renderer: pixmaps and reading pixels back. */
PixmapPtr cfbCreatePixmap(ScreenPtr pScreen, int width, int height, int depth);
Bool cfbDestroyPixmap(PixmapPtr pPixmap);
void cfbGetSpans(DrawablePtr pDraw, int wMax, DDXPointPtr ppt, int *pwidth, int nspans,
                 char *pdstStart);
void cfbGetImage(DrawablePtr pDraw, int sx, int sy, int w, int h, unsigned int format,
                 uint32_t planeMask, char *pdstLine);

EM8_EXTERN_C_END

#endif
