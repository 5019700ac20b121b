#!/usr/bin/env python3
"""Writes the hand-made seeds of fuzz_xserver into fuzz/xserver_corpus/:
request streams in the most significant byte first order (the recorded
sessions of Debian's clients there are least significant byte first).
Each seed is an order byte, then requests; the target sends the set-up.
The ids are those of the target's one client (base 0x00200000)."""
import os
import struct

BASE = 0x00200000
ROOT = 0x10000A  # the root window of the target's screen (0x100009 its colormap, 0x100006 its visual)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xserver_corpus")


def req(opcode, data, body):
    body = body + b"\0" * (-len(body) % 4)
    return struct.pack(">BBH", opcode, data, 1 + len(body) // 4) + body


def create_window(wid, parent, x, y, w, h, values):
    mask = 0
    vals = b""
    for bit, v in sorted(values.items()):
        mask |= bit
        vals += struct.pack(">I", v)
    return req(1, 0, struct.pack(">IIhhHHHHII", wid, parent, x, y, w, h, 1, 1, 0, mask) + vals)


def gc(cid, drawable, values):
    mask = 0
    vals = b""
    for bit, v in sorted(values.items()):
        mask |= bit
        vals += struct.pack(">I", v)
    return req(55, 0, struct.pack(">III", cid, drawable, mask) + vals)


def intern(name, only=0):
    n = name.encode()
    return req(16, only, struct.pack(">H2x", len(n)) + n)


W, G, P, C, F = BASE | 1, BASE | 2, BASE | 3, BASE | 4, BASE | 5
windows = (create_window(W, ROOT, 4, 4, 40, 30, {0x2: 5, 0x800: 0x8003}) + req(8, 0, struct.pack(">I", W))
           + create_window(BASE | 9, W, 2, 2, 10, 10, {0x2: 7}) + req(8, 0, struct.pack(">I", BASE | 9))
           + req(12, 0, struct.pack(">IH2xhh", W, 0x3, 10, 12))  # ConfigureWindow x, y
           + req(15, 0, struct.pack(">I", ROOT))  # QueryTree
           + req(3, 0, struct.pack(">I", W)) + req(4, 0, struct.pack(">I", W)))
drawing = (gc(G, ROOT, {0x4: 9, 0x10: 3, 0x800: 0})
           + req(70, 0, struct.pack(">II", ROOT, G) + struct.pack(">hhHH", 1, 1, 30, 20))  # PolyFillRectangle
           + req(65, 0, struct.pack(">II", ROOT, G) + struct.pack(">hhhhhh", 0, 0, 40, 30, 60, 5))  # PolyLine
           + req(68, 0, struct.pack(">II", ROOT, G) + struct.pack(">hhHHhh", 5, 5, 20, 20, 0, 23040))  # PolyArc
           + req(53, 8, struct.pack(">IIHH", P, ROOT, 16, 16))  # CreatePixmap
           + req(72, 2, struct.pack(">IIHHhhBB2x", P, G, 4, 2, 0, 0, 0, 8) + bytes(range(8)))  # PutImage
           + req(62, 0, struct.pack(">IIIhhhhHH", P, ROOT, G, 0, 0, 8, 8, 16, 16))  # CopyArea
           + req(73, 2, struct.pack(">IhhHHI", ROOT, 0, 0, 8, 4, 0xFFFFFFFF)))  # GetImage
atoms = (intern("WM_PROTOCOLS") + intern("_NET_WM_NAME", 1)
         + req(18, 0, struct.pack(">IIIB3xI", ROOT, 39, 31, 8, 5) + b"hello")  # ChangeProperty WM_NAME
         + req(20, 0, struct.pack(">IIIII", ROOT, 39, 0, 0, 100))  # GetProperty
         + req(21, 0, struct.pack(">I", ROOT)) + req(17, 0, struct.pack(">I", 39)))
colours = (req(78, 0, struct.pack(">III", C, ROOT, 0x100006))  # CreateColormap
           + req(84, 0, struct.pack(">IHHH2x", 0x100009, 0xFFFF, 0, 0x8000))  # AllocColor default map
           + req(86, 0, struct.pack(">IHH", 0x100009, 2, 1))  # AllocColorCells
           + req(91, 0, struct.pack(">I", 0x100009) + struct.pack(">I", 0)))  # QueryColors
fonts = (req(45, 0, struct.pack(">IH2x", F, 5) + b"fixed") + gc(BASE | 6, ROOT, {0x4000: F})
         + req(76, 3, struct.pack(">IIhh", ROOT, BASE | 6, 2, 20) + b"abc")  # ImageText8
         + req(47, 0, struct.pack(">I", F)) + req(49, 0, struct.pack(">HH", 10, 1) + b"*"))  # QueryFont, ListFonts
name = b"BIG-REQUESTS"
big_points = b"".join(struct.pack(">hh", i % 64, i % 48) for i in range(1500))
# The extension's opcode is the server's first: 128 in the target.
bigreq = (req(98, 0, struct.pack(">H2x", len(name)) + name) + req(128, 0, b"")
          + struct.pack(">BBHI", 64, 0, 0, 3 + len(big_points) // 4) + struct.pack(">II", ROOT, G) + big_points)
grabs = (req(28, 1, struct.pack(">IHBBIIBxH", ROOT, 4, 1, 1, 0, 0, 1, 0x8000))  # GrabButton
         + req(33, 1, struct.pack(">IHBBB3x", ROOT, 0x8000, 0, 1, 1))  # GrabKey any key
         + req(36, 0, b"") + req(37, 0, b""))  # GrabServer, UngrabServer
leaving = req(112, 1, b"") + create_window(BASE | 20, ROOT, 0, 0, 5, 5, {}) + req(113, 0, struct.pack(">I", 0))

seeds = {
    "msb_windows": windows,
    "msb_drawing": gc(G, ROOT, {}) + drawing,
    "msb_atoms": atoms,
    "msb_colours": colours,
    "msb_fonts": fonts,
    "msb_big_requests": gc(G, ROOT, {}) + bigreq,
    "msb_grabs": grabs,
    "msb_retain_and_kill": leaving,
}
os.makedirs(OUT, exist_ok=True)
for name, stream in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b"\x01" + stream)
