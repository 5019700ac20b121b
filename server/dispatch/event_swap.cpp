/*
 * Reverses the bytes of a core X event's 16- and 32-bit values in place. swapEvent takes the event
 * code, gets that code's table of offsets and sizes from fieldsOf, and has swapBytes reverse each
 * range. The tables are constants built from xcb's structures, so nothing is remembered between
 * calls and a second call undoes the first. A client message gets an additional pass, because the
 * unit size of its data is known only from the event itself. The sequence number is in no table
 * and keeps its byte order.
 */
#include "dispatch/event_swap.h"

#include <xcb/xproto.h>

#include <algorithm>
#include <cstddef>
#include <span>

namespace em8::dispatch {
namespace {

// One value to reverse, as a byte range counted from the start of the event. swapBytes does no
// bounds check, so offset plus size must stay within the 32 bytes.
struct Field {
    size_t offset, size;
};
// Takes both numbers from the structure member itself, so a table cannot disagree with xcb's
// layout; a key event's time, for example, gives offset 4 and size 4.
#define EM8_FIELD(S, f) Field{offsetof(S, f), sizeof(S::f)}

using Fields = std::span<const Field>;

// Key, button and motion events place these members alike, so the key structure serves for all
// five codes. The detail and same_screen members are single bytes and are left out.
Fields deviceFields() {
    using E = xcb_key_press_event_t;
    // Has to be static: the span returned refers to this array and does not own it. The same holds
    // for the other tables below.
    static const Field f[] = {EM8_FIELD(E, time),    EM8_FIELD(E, root),    EM8_FIELD(E, event),
                              EM8_FIELD(E, child),   EM8_FIELD(E, root_x),  EM8_FIELD(E, root_y),
                              EM8_FIELD(E, event_x), EM8_FIELD(E, event_y), EM8_FIELD(E, state)};
    return f;
}

Fields crossingFields() {
    using E = xcb_enter_notify_event_t;
    static const Field f[] = {EM8_FIELD(E, time),    EM8_FIELD(E, root),    EM8_FIELD(E, event),
                              EM8_FIELD(E, child),   EM8_FIELD(E, root_x),  EM8_FIELD(E, root_y),
                              EM8_FIELD(E, event_x), EM8_FIELD(E, event_y), EM8_FIELD(E, state)};
    return f;
}

// The fields of each event code's structure.
Fields fieldsOf(uint8_t code) {
    // The sent flag must already be cleared. An Expose with it set, 0x8c, would match no case and
    // get the empty list, so its fields would stay unswapped.
    switch (code) {
    case XCB_KEY_PRESS: case XCB_KEY_RELEASE: case XCB_BUTTON_PRESS: case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY: return deviceFields();
    case XCB_ENTER_NOTIFY: case XCB_LEAVE_NOTIFY: return crossingFields();
    case XCB_FOCUS_IN: case XCB_FOCUS_OUT: {
        static const Field f[] = {EM8_FIELD(xcb_focus_in_event_t, event)};
        return f;
    }
    case XCB_EXPOSE: {
        using E = xcb_expose_event_t;
        static const Field f[] = {EM8_FIELD(E, window), EM8_FIELD(E, x), EM8_FIELD(E, y), EM8_FIELD(E, width),
                                  EM8_FIELD(E, height), EM8_FIELD(E, count)};
        return f;
    }
    case XCB_GRAPHICS_EXPOSURE: {
        using E = xcb_graphics_exposure_event_t;
        static const Field f[] = {EM8_FIELD(E, drawable), EM8_FIELD(E, x),     EM8_FIELD(E, y),
                                  EM8_FIELD(E, width),    EM8_FIELD(E, height), EM8_FIELD(E, minor_opcode),
                                  EM8_FIELD(E, count)};
        return f;
    }
    case XCB_NO_EXPOSURE: {
        using E = xcb_no_exposure_event_t;
        static const Field f[] = {EM8_FIELD(E, drawable), EM8_FIELD(E, minor_opcode)};
        return f;
    }
    case XCB_VISIBILITY_NOTIFY: {
        static const Field f[] = {EM8_FIELD(xcb_visibility_notify_event_t, window)};
        return f;
    }
    case XCB_CREATE_NOTIFY: {
        using E = xcb_create_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, parent), EM8_FIELD(E, window), EM8_FIELD(E, x),
                                  EM8_FIELD(E, y),      EM8_FIELD(E, width),  EM8_FIELD(E, height),
                                  EM8_FIELD(E, border_width)};
        return f;
    }
    // The three structures agree on event and window; what UnmapNotify and MapNotify add after
    // them is a single byte.
    case XCB_DESTROY_NOTIFY: case XCB_UNMAP_NOTIFY: case XCB_MAP_NOTIFY: {
        using E = xcb_destroy_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, event), EM8_FIELD(E, window)};
        return f;
    }
    case XCB_MAP_REQUEST: {
        using E = xcb_map_request_event_t;
        static const Field f[] = {EM8_FIELD(E, parent), EM8_FIELD(E, window)};
        return f;
    }
    case XCB_REPARENT_NOTIFY: {
        using E = xcb_reparent_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, event), EM8_FIELD(E, window), EM8_FIELD(E, parent),
                                  EM8_FIELD(E, x), EM8_FIELD(E, y)};
        return f;
    }
    case XCB_CONFIGURE_NOTIFY: {
        using E = xcb_configure_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, event), EM8_FIELD(E, window), EM8_FIELD(E, above_sibling),
                                  EM8_FIELD(E, x),     EM8_FIELD(E, y),      EM8_FIELD(E, width),
                                  EM8_FIELD(E, height), EM8_FIELD(E, border_width)};
        return f;
    }
    case XCB_CONFIGURE_REQUEST: {
        using E = xcb_configure_request_event_t;
        static const Field f[] = {EM8_FIELD(E, parent), EM8_FIELD(E, window), EM8_FIELD(E, sibling),
                                  EM8_FIELD(E, x),      EM8_FIELD(E, y),      EM8_FIELD(E, width),
                                  EM8_FIELD(E, height), EM8_FIELD(E, border_width), EM8_FIELD(E, value_mask)};
        return f;
    }
    case XCB_GRAVITY_NOTIFY: {
        using E = xcb_gravity_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, event), EM8_FIELD(E, window), EM8_FIELD(E, x), EM8_FIELD(E, y)};
        return f;
    }
    case XCB_RESIZE_REQUEST: {
        using E = xcb_resize_request_event_t;
        static const Field f[] = {EM8_FIELD(E, window), EM8_FIELD(E, width), EM8_FIELD(E, height)};
        return f;
    }
    // In a CirculateRequest the bytes called event here hold the parent window; position and size
    // are the same, so one table does for both.
    case XCB_CIRCULATE_NOTIFY: case XCB_CIRCULATE_REQUEST: {
        using E = xcb_circulate_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, event), EM8_FIELD(E, window)};
        return f;
    }
    case XCB_PROPERTY_NOTIFY: {
        using E = xcb_property_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, window), EM8_FIELD(E, atom), EM8_FIELD(E, time)};
        return f;
    }
    case XCB_SELECTION_CLEAR: {
        using E = xcb_selection_clear_event_t;
        static const Field f[] = {EM8_FIELD(E, time), EM8_FIELD(E, owner), EM8_FIELD(E, selection)};
        return f;
    }
    case XCB_SELECTION_REQUEST: {
        using E = xcb_selection_request_event_t;
        static const Field f[] = {EM8_FIELD(E, time),   EM8_FIELD(E, owner),  EM8_FIELD(E, requestor),
                                  EM8_FIELD(E, selection), EM8_FIELD(E, target), EM8_FIELD(E, property)};
        return f;
    }
    case XCB_SELECTION_NOTIFY: {
        using E = xcb_selection_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, time), EM8_FIELD(E, requestor), EM8_FIELD(E, selection),
                                  EM8_FIELD(E, target), EM8_FIELD(E, property)};
        return f;
    }
    case XCB_COLORMAP_NOTIFY: {
        using E = xcb_colormap_notify_event_t;
        static const Field f[] = {EM8_FIELD(E, window), EM8_FIELD(E, colormap)};
        return f;
    }
    case XCB_CLIENT_MESSAGE: {
        using E = xcb_client_message_event_t;
        // The data array is left out because its unit size depends on the format byte; swapEvent
        // handles it.
        static const Field f[] = {EM8_FIELD(E, window), EM8_FIELD(E, type)};
        return f;
    }
    default: return {};  // KeymapNotify, MappingNotify: bytes only
    }
}
#undef EM8_FIELD

// Reverses one range and leaves its neighbours alone: 01 02 03 04 becomes 04 03 02 01.
void swapBytes(EventBytes &e, size_t offset, size_t size) {
    std::reverse(e.begin() + static_cast<ptrdiff_t>(offset), e.begin() + static_cast<ptrdiff_t>(offset + size));
}

}  // namespace

// Codes 0 and 1 mark errors and replies, so they are excluded. A code that still carries the sent
// flag is above the range and gives false.
bool isCoreEvent(uint8_t code) { return code >= XCB_KEY_PRESS && code <= XCB_MAPPING_NOTIFY; }

void swapEvent(EventBytes &e) {
    // The top bit marks an event sent by SendEvent and is no part of the code: 0xa1 gives 0x21, a
    // ClientMessage. The byte itself is not changed.
    const uint8_t code = e[0] & 0x7f;
    for (const Field &f : fieldsOf(code))
        if (f.size > 1) swapBytes(e, f.offset, f.size);
    if (code == XCB_CLIENT_MESSAGE) {
        // The data's units follow the message's format.
        const size_t data = offsetof(xcb_client_message_event_t, data);
        // The format is a single byte, so it reads the same before and after swapping. With 16 the
        // ten 2-byte units from byte 12 on are reversed, with 32 the five 4-byte units; any other
        // format counts as bytes and the loop does not run.
        const size_t unit = e[1] == 16 ? 2 : e[1] == 32 ? 4 : 1;
        for (size_t at = data; unit > 1 && at + unit <= e.size(); at += unit) swapBytes(e, at, unit);
    }
}

}  // namespace em8::dispatch
