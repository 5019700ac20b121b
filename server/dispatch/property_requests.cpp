// The atom and property requests: InternAtom, GetAtomName, ChangeProperty,
// DeleteProperty, GetProperty, ListProperties and RotateProperties, with
// the PropertyNotify events they cause.  Values are kept in the server's
// order and swapped per format for each client.
#include <xcb/xproto.h>

#include <algorithm>
#include <vector>

#include "dispatch/client_limits.h"
#include "dispatch/events.h"
#include "dispatch/input.h"
#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {
namespace {

using server::Atom;

// Returns the atom unchanged so that a check can wrap the read of a request field; an unknown atom
// ends the request with BadAtom.
Atom checkAtom(Atom atom) {
    if (!server::ValidAtom(atom)) fail(XCB_ATOM, atom);
    return atom;
}

// Takes the id and time once, before delivery, so that every recipient gets the same values. The
// lambda then fills the event through the byte order it is handed; the one-byte fields need no
// swap.
void notifyProperty(WindowPtr pWin, Atom atom, uint8_t state) {
    const uint32_t id = pWin->drawable.id;
    const uint32_t time = xserver().now();
    deliverToSelectors(pWin, XCB_EVENT_MASK_PROPERTY_CHANGE, [&](const ByteOrder &o) {
        xcb_property_notify_event_t e{};
        e.response_type = XCB_PROPERTY_NOTIFY;
        e.window = o(id);
        e.atom = o(atom);
        e.time = o(time);
        e.state = state;
        return eventBytes(e);
    });
}

// Swaps each value of a property's data between a client's order and the
// server's (the same call both ways).
void swapValues(std::span<uint8_t> data, int format, const ByteOrder &order) {
    // One-byte values have no order to swap, and a client in the server's order needs none.
    if (!order.swapped() || format == 8) return;
    const size_t unit = static_cast<size_t>(format) / 8;
    // Reverses each unit in place: with format 32, bytes 01 02 03 04 become 04 03 02 01. A tail
    // shorter than one unit is left as it is.
    for (size_t i = 0; i + unit <= data.size(); i += unit) std::reverse(data.begin() + i, data.begin() + i + unit);
}

// Looks the name up before making it, so that asking for an existing atom never counts against the
// client's limit. With only_if_exists set, an unknown name is no error: the reply carries atom 0.
void internAtom(Client &c, const Request &r) {
    auto q = r.fixed<xcb_intern_atom_request_t>();
    const size_t n = r.order()(q.name_len);
    r.requireSize(sizeof q + n);
    if (q.only_if_exists > 1) badValue(q.only_if_exists);
    const std::string_view name = r.string(sizeof q, n);
    Atom atom = server::FindAtom(name);
    if (!atom && !q.only_if_exists) {
        if (c.atomsMade() >= ClientLimits::kAtoms) badAlloc();
        atom = server::InternAtom(name);
        if (!atom) badAlloc();
        // Counted only once the atom exists, so a failed InternAtom costs the client nothing.
        c.countAtomMade();
    }
    xcb_intern_atom_reply_t rep{};
    rep.atom = c.order()(atom);
    sendReply(c, rep);
}

void getAtomName(Client &c, const Request &r) {
    auto q = r.fixed<xcb_get_atom_name_request_t>();
    r.requireSize(sizeof q);
    const Atom atom = r.order()(q.atom);
    auto name = server::NameOfAtom(atom);
    if (!name) fail(XCB_ATOM, atom);
    xcb_get_atom_name_reply_t rep{};
    rep.name_len = c.order()(static_cast<uint16_t>(name->size()));
    WireWriter w = replyWriter(c, rep);
    w.string(*name);
    c.sendReply(w);
}

void changeProperty(Client &, const Request &r) {
    auto q = r.fixed<xcb_change_property_request_t>();
    if (q.mode > XCB_PROP_MODE_APPEND) badValue(q.mode);
    if (q.format != 8 && q.format != 16 && q.format != 32) badValue(q.format);
    // The product is taken in 64 bits: 0x40000000 values of format 32 make 2^32 bytes, which would
    // wrap to 0 in 32 bits. The format must be checked first, as the size depends on it.
    const uint64_t bytes = uint64_t{r.order()(q.data_len)} * (q.format / 8u);
    // Bounds the byte count by the request's own size before it is narrowed to size_t and added to
    // the header. Three values of format 16 make 6 bytes, so the request must be 24 + 6 rounded
    // up, 32 bytes.
    if (bytes > r.size()) badLength();
    r.requireSize(sizeof q + static_cast<size_t>(bytes));
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    const Atom name = checkAtom(r.order()(q.property));
    const Atom type = checkAtom(r.order()(q.type));
    // The limit applies to new names only: a window that is already full can still have its
    // existing properties changed.
    if (!server::FindProperty(pWin, name) &&
        server::ListProperties(pWin).size() >= ClientLimits::kPropertiesPerWindow)
        badAlloc();
    auto in = r.bytes(sizeof q, static_cast<size_t>(bytes));
    // The request's bytes are read-only, so the swap to the server's order works on a copy.
    std::vector<uint8_t> data(in.begin(), in.end());
    swapValues(data, q.format, r.order());
    // badMatch and badAlloc throw, so no case falls into the next, and a failed change sends no
    // PropertyNotify.
    switch (server::ChangeProperty(pWin, name, type, q.format, static_cast<server::PropertyMode>(q.mode), data)) {
    case server::PropertyStatus::Success: break;
    case server::PropertyStatus::BadMatch: badMatch();
    case server::PropertyStatus::BadAlloc: badAlloc();
    }
    notifyProperty(pWin, name, XCB_PROPERTY_NEW_VALUE);
}

void deleteProperty(Client &, const Request &r) {
    auto q = r.fixed<xcb_delete_property_request_t>();
    r.requireSize(sizeof q);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    const Atom name = checkAtom(r.order()(q.property));
    // When the server deletes nothing, the request still succeeds, but without an event.
    if (server::DeleteProperty(pWin, name)) notifyProperty(pWin, name, XCB_PROPERTY_DELETE);
}

void getProperty(Client &c, const Request &r) {
    auto q = r.fixed<xcb_get_property_request_t>();
    r.requireSize(sizeof q);
    if (q._delete > 1) badValue(q._delete);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    const Atom name = checkAtom(r.order()(q.property));
    const Atom type = r.order()(q.type);
    // Type 0 means any type and is not a valid atom to look up, so only other values are checked.
    if (type != XCB_GET_PROPERTY_TYPE_ANY) checkAtom(type);
    const auto &o = c.order();
    xcb_get_property_reply_t rep{};
    const server::Property *p = server::FindProperty(pWin, name);
    if (!p) {
        sendReply(c, rep);  // type None, format 0: no such property
        return;
    }
    rep.type = o(p->type);
    rep.format = p->format;
    // On a type mismatch the client learns the real type, format and full size but gets no value,
    // and the property stays even if deletion was asked for.
    if (type != XCB_GET_PROPERTY_TYPE_ANY && type != p->type) {
        rep.bytes_after = o(static_cast<uint32_t>(p->data.size()));
        sendReply(c, rep);
        return;
    }
    // Offsets and lengths count 32-bit units, whatever the format.
    const uint64_t size = p->data.size();
    // Widened before multiplying, since a 32-bit offset times 4 can pass 32 bits. For 10 bytes of
    // format 8, offset 1 and length 1 give start 4, length 4 and 2 bytes after.
    const uint64_t start = uint64_t{r.order()(q.long_offset)} * 4;
    // A start equal to the size is allowed and gives an empty value.
    if (start > size) badValue(r.order()(q.long_offset));
    const uint64_t length = std::min(size - start, uint64_t{r.order()(q.long_length)} * 4);
    const uint64_t after = size - start - length;
    rep.bytes_after = o(static_cast<uint32_t>(after));
    // Counts values, not bytes: 4 bytes of format 16 are 2 values.
    rep.value_len = o(static_cast<uint32_t>(length / (p->format / 8u)));
    std::vector<uint8_t> value(p->data.begin() + static_cast<ptrdiff_t>(start),
                               p->data.begin() + static_cast<ptrdiff_t>(start + length));
    // Swaps the copy only; the stored property stays in the server's order.
    swapValues(value, p->format, o);
    WireWriter w = replyWriter(c, rep);
    w.raw(value);
    w.pad();
    // Deletes only when the read reached the end, so a client reading in pieces loses the property
    // with the last one. The value is already in the writer, and p must not be used after this.
    if (q._delete && after == 0) {
        server::DeleteProperty(pWin, name);
        notifyProperty(pWin, name, XCB_PROPERTY_DELETE);
    }
    c.sendReply(w);
}

void listProperties(Client &c, const Request &r) {
    auto q = r.fixed<xcb_list_properties_request_t>();
    r.requireSize(sizeof q);
    const std::vector<Atom> names = server::ListProperties(lookupWindow(r.order()(q.window)));
    xcb_list_properties_reply_t rep{};
    rep.atoms_len = c.order()(static_cast<uint16_t>(names.size()));
    WireWriter w = replyWriter(c, rep);
    for (Atom a : names) w.card32(a);
    c.sendReply(w);
}

// Checks every atom, then that every name exists and occurs once, before anything is rotated, so a
// bad request changes nothing.
void rotateProperties(Client &, const Request &r) {
    auto q = r.fixed<xcb_rotate_properties_request_t>();
    const size_t n = r.order()(q.atoms_len);
    r.requireSize(sizeof q + 4 * n);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    std::vector<Atom> names;
    names.reserve(n);
    for (size_t i = 0; i < n; ++i) names.push_back(checkAtom(r.card32(sizeof q + 4 * i)));
    for (size_t i = 0; i < n; ++i) {
        if (!server::FindProperty(pWin, names[i])) badMatch();
        // Searches only the names before this one: for A, B, A the third is found at index 0,
        // which is BadMatch.
        if (std::find(names.begin(), names.begin() + static_cast<ptrdiff_t>(i), names[i]) !=
            names.begin() + static_cast<ptrdiff_t>(i))
            badMatch();
    }
    // The delta is signed, so a negative one rotates the other way.
    const int delta = static_cast<int16_t>(r.order()(q.delta));
    // The test for zero comes first because it guards the division. A multiple of n, such as -3 or
    // 6 for three names, moves nothing and sends no events.
    if (n == 0 || delta % static_cast<int>(n) == 0) return;
    server::RotateProperties(pWin, names, delta);
    for (Atom a : names) notifyProperty(pWin, a, XCB_PROPERTY_NEW_VALUE);
}

// The dispatch table keeps pointers to these entries, so they must live as long as the program.
constexpr RequestEntry kRequests[] = {
    {XCB_INTERN_ATOM, "InternAtom", internAtom},
    {XCB_GET_ATOM_NAME, "GetAtomName", getAtomName},
    {XCB_CHANGE_PROPERTY, "ChangeProperty", changeProperty},
    {XCB_DELETE_PROPERTY, "DeleteProperty", deleteProperty},
    {XCB_GET_PROPERTY, "GetProperty", getProperty},
    {XCB_LIST_PROPERTIES, "ListProperties", listProperties},
    {XCB_ROTATE_PROPERTIES, "RotateProperties", rotateProperties},
};

}  // namespace

std::span<const RequestEntry> propertyRequests() { return kRequests; }

void preparePropertyFamily() {
    // Keeps repeated calls from adding the reset hook twice.
    static bool registered = false;
    if (registered) return;
    // Windows, and with them every property, go at a reset; atoms too.
    xserver().onReset([] { server::ResetAtoms(); });
    // Set last, so that if registering throws, the next call tries again.
    registered = true;
}

}  // namespace em8::dispatch
