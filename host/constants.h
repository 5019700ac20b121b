/* Constants of the X protocol and of the host server, by the host's own
 * unprefixed names.  For the module's sources and the substitute server:
 * em8to24.h does not include it, so a program that loads the module keeps
 * these names free for its own X headers. */
#ifndef EM8_HOST_CONSTANTS_H
#define EM8_HOST_CONSTANTS_H

#include "types.h"

#define MAXSCREENS 16

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* The box list of a region: data == NULL means the single box extents. */
#define REGION_BOXPTR(reg) ((BoxPtr)((reg)->data + 1))
#define REGION_NUM_RECTS(reg) ((reg)->data ? (int)(reg)->data->numRects : 1)
#define REGION_RECTS(reg) ((reg)->data ? REGION_BOXPTR(reg) : &(reg)->extents)

/* Raster functions. */
#define GXclear 0x0
#define GXand 0x1
#define GXandReverse 0x2
#define GXcopy 0x3
#define GXandInverted 0x4
#define GXnoop 0x5
#define GXxor 0x6
#define GXor 0x7
#define GXnor 0x8
#define GXequiv 0x9
#define GXinvert 0xa
#define GXorReverse 0xb
#define GXcopyInverted 0xc
#define GXorInverted 0xd
#define GXnand 0xe
#define GXset 0xf

/* Line styles, cap and join styles. */
#define LineSolid 0
#define LineOnOffDash 1
#define LineDoubleDash 2
#define CapNotLast 0
#define CapButt 1
#define CapRound 2
#define CapProjecting 3
#define JoinMiter 0
#define JoinRound 1
#define JoinBevel 2

/* Fill styles and rules, arc modes, subwindow modes. */
#define FillSolid 0
#define FillTiled 1
#define FillStippled 2
#define FillOpaqueStippled 3
#define EvenOddRule 0
#define WindingRule 1
#define ArcChord 0
#define ArcPieSlice 1
#define ClipByChildren 0
#define IncludeInferiors 1

/* Polygon shapes and coordinate modes. */
#define Complex 0
#define Nonconvex 1
#define Convex 2
#define CoordModeOrigin 0
#define CoordModePrevious 1

/* Image formats. */
#define XYBitmap 0
#define XYPixmap 1
#define ZPixmap 2

/* GC component mask bits. */
#define GCFunction (1u << 0)
#define GCPlaneMask (1u << 1)
#define GCForeground (1u << 2)
#define GCBackground (1u << 3)
#define GCLineWidth (1u << 4)
#define GCLineStyle (1u << 5)
#define GCCapStyle (1u << 6)
#define GCJoinStyle (1u << 7)
#define GCFillStyle (1u << 8)
#define GCFillRule (1u << 9)
#define GCTile (1u << 10)
#define GCStipple (1u << 11)
#define GCTileStipXOrigin (1u << 12)
#define GCTileStipYOrigin (1u << 13)
#define GCFont (1u << 14)
#define GCSubwindowMode (1u << 15)
#define GCGraphicsExposures (1u << 16)
#define GCClipXOrigin (1u << 17)
#define GCClipYOrigin (1u << 18)
#define GCClipMask (1u << 19)
#define GCDashOffset (1u << 20)
#define GCDashList (1u << 21)
#define GCArcMode (1u << 22)
#define GCLastBit 22
#define GCAllBits 0x7fffffu

/* Client clip types of ChangeClip. */
#define CT_NONE 0
#define CT_PIXMAP 1
#define CT_REGION 2
#define CT_UNSORTED 6
#define CT_YSORTED 10
#define CT_YXSORTED 14
#define CT_YXBANDED 18

/* Drawable types. */
#define DRAWABLE_WINDOW 0
#define DRAWABLE_PIXMAP 1
#define UNDRAWABLE_WINDOW 2

/* Window classes. */
#define CopyFromParent 0
#define InputOutput 1
#define InputOnly 2

/* Window background states and backing store. */
#define None 0
#define ParentRelative 1
#define BackgroundPixel 2
#define BackgroundPixmap 3
#define NotUseful 0
#define WhenMapped 1
#define Always 2

/* What a window paint hook paints. */
#define PW_BACKGROUND 0
#define PW_BORDER 1

/* Visual classes. */
#define StaticGray 0
#define GrayScale 1
#define StaticColor 2
#define PseudoColor 3
#define TrueColor 4
#define DirectColor 5

/* Colour item flags. */
#define DoRed 0x1
#define DoGreen 0x2
#define DoBlue 0x4

/* Resource types. */
#define RT_WINDOW 1
#define RT_PIXMAP 2
#define RT_GC 3
#define RT_FONT 4
#define RT_CURSOR 5
#define RT_COLORMAP 6

/* The top bit of a GC's serialNumber is the host's change flag. */
#define DRAWABLE_SERIAL_BITS 0x7fffffffu

#endif
