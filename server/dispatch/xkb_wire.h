// xcb's XKEYBOARD wire structures.  The header is C: two of its fields are
// named "explicit", a C++ keyword, renamed here while it is read (no
// structure this server uses has them).
#pragma once

#include <xcb/xproto.h>

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
