// Both byte orders on the wire: a raw-socket client sets up MSB first ('B')
// and LSB first ('l'), creates a window, interns atoms, provokes errors and
// reads replies, events and errors, every field decoded in its own order.
// What it reads is compared between the two orders and with Debian's Xvfb
// given the same bytes (the reference for what a client sees).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/raw_client.h"
#include "support/server_process.h"

namespace {

using em8::test::RawClient;
using em8::test::ServerProcess;
using em8::test::SetupInfo;

// Decoded fields by name, in the order they were read.
using Record = std::map<std::string, uint32_t>;

// Fields in which servers or clients may differ: the id range (and the
// missing id made from it), the interned atom's value (servers intern
// different atoms at start-up).
bool serverSpecific(const std::string &key) {
    return key == "setup.resource_base" || key == "setup.resource_mask" || key == "atom.new" ||
           key == "error.window.bad" ||
           key == "setup.root" || key == "setup.colormap" || key == "setup.visual" ||
           key == "geometry.root";
}

class Session {
public:
    Session(RawClient &c, Record &rec) : c_(c), rec_(rec) {}

    std::vector<uint8_t> next(const std::string &what) {
        auto p = c_.receive();
        if (!p) {
            ADD_FAILURE() << "nothing received for " << what;
            return std::vector<uint8_t>(32);
        }
        return *p;
    }
    // A reply is the next packet; its sequence number is that of the
    // request just sent.
    std::vector<uint8_t> reply(const std::string &what) {
        auto p = next(what);
        EXPECT_EQ(p[0], em8::test::kReplyPacket) << what << ": got " << int(p[0]);
        uint16_t seq;
        std::memcpy(&seq, p.data() + 2, 2);
        EXPECT_EQ(c_.wire(seq), c_.sequence()) << what;
        return p;
    }
    void error(const std::string &what, uint8_t code, uint32_t bad, uint8_t major) {
        auto e = RawClient::as<xcb_generic_error_t>(next(what));
        EXPECT_EQ(e.response_type, 0) << what;
        rec_[what + ".code"] = e.error_code;
        rec_[what + ".bad"] = c_.wire(e.resource_id);
        rec_[what + ".major"] = e.major_code;
        rec_[what + ".minor"] = c_.wire(e.minor_code);
        rec_[what + ".sequence"] = c_.wire(e.sequence);
        EXPECT_EQ(e.error_code, code) << what;
        EXPECT_EQ(c_.wire(e.resource_id), bad) << what;
        EXPECT_EQ(e.major_code, major) << what;
        EXPECT_EQ(c_.wire(e.sequence), c_.sequence()) << what;
    }

    uint32_t internAtom(const std::string &name, bool onlyIfExists) {
        xcb_intern_atom_request_t q{};
        q.major_opcode = XCB_INTERN_ATOM;
        q.only_if_exists = onlyIfExists;
        q.name_len = c_.wire(static_cast<uint16_t>(name.size()));
        q.length = c_.lengthOf(sizeof q + name.size());
        c_.send(q, em8::test::paddedString(name));
        return c_.wire(RawClient::as<xcb_intern_atom_reply_t>(reply("InternAtom " + name)).atom);
    }

private:
    RawClient &c_;
    Record &rec_;
};

// The whole exchange against one server in one byte order.
Record converse(int display, bool msbFirst) {
    Record rec;
    auto client = RawClient::connect(display, msbFirst);
    if (!client) {
        ADD_FAILURE() << "cannot connect to :" << display;
        return rec;
    }
    RawClient &c = *client;
    Session s(c, rec);
    SetupInfo info;
    std::string error;
    if (!c.setUp(info, error)) {
        ADD_FAILURE() << error;
        return rec;
    }
    rec["setup.major"] = info.protocolMajor;
    rec["setup.minor"] = info.protocolMinor;
    rec["setup.resource_base"] = info.resourceIdBase;
    rec["setup.resource_mask"] = info.resourceIdMask;
    rec["setup.root"] = info.root;
    rec["setup.colormap"] = info.defaultColormap;
    rec["setup.visual"] = info.rootVisual;
    rec["setup.width"] = info.width;
    rec["setup.height"] = info.height;
    rec["setup.depth"] = info.rootDepth;
    rec["setup.black"] = info.blackPixel;
    rec["setup.white"] = info.whitePixel;
    EXPECT_EQ(info.resourceIdBase & info.resourceIdMask, 0u);
    EXPECT_GE(std::popcount(info.resourceIdMask), 18);  // the protocol's minimum

    // A predefined atom keeps its number; a new one is stable and named.
    rec["atom.WM_NAME"] = s.internAtom("WM_NAME", false);
    const uint32_t fresh = s.internAtom("EM8_BYTE_ORDER_TEST", false);
    rec["atom.new"] = fresh;
    EXPECT_GT(fresh, uint32_t{XCB_ATOM_WM_TRANSIENT_FOR});
    EXPECT_EQ(s.internAtom("EM8_BYTE_ORDER_TEST", true), fresh);
    EXPECT_EQ(s.internAtom("EM8_NEVER_INTERNED", true), uint32_t{XCB_ATOM_NONE});
    {
        c.sendWithId(XCB_GET_ATOM_NAME, fresh);
        auto p = s.reply("GetAtomName");
        auto rep = RawClient::as<xcb_get_atom_name_reply_t>(p);
        const size_t n = c.wire(rep.name_len);
        rec["atomname.length"] = static_cast<uint32_t>(n);
        EXPECT_EQ(std::string(p.begin() + 32, p.begin() + 32 + static_cast<long>(std::min(n, p.size() - 32))),
                  "EM8_BYTE_ORDER_TEST");
    }

    // A window with a border, selecting structure and exposure events.
    const uint32_t window = c.newId();
    {
        xcb_create_window_request_t q{};
        q.major_opcode = XCB_CREATE_WINDOW;
        q.depth = XCB_COPY_FROM_PARENT;
        q.wid = c.wire(window);
        q.parent = c.wire(info.root);
        q.x = c.wire<int16_t>(10);
        q.y = c.wire<int16_t>(-20);
        q.width = c.wire<uint16_t>(300);
        q.height = c.wire<uint16_t>(40);
        q.border_width = c.wire<uint16_t>(2);
        q._class = c.wire<uint16_t>(XCB_WINDOW_CLASS_INPUT_OUTPUT);
        q.visual = c.wire<uint32_t>(XCB_COPY_FROM_PARENT);
        q.value_mask = c.wire<uint32_t>(XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK);
        const auto values = em8::test::wireWords(
            c, {info.whitePixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY});
        q.length = c.lengthOf(sizeof q + values.size());
        c.send(q, values);
    }
    {
        c.sendWithId(XCB_GET_GEOMETRY, window);
        auto rep = RawClient::as<xcb_get_geometry_reply_t>(s.reply("GetGeometry"));
        rec["geometry.depth"] = rep.depth;
        rec["geometry.root"] = c.wire(rep.root);
        rec["geometry.x"] = static_cast<uint16_t>(c.wire(rep.x));
        rec["geometry.y"] = static_cast<uint16_t>(c.wire(rep.y));
        rec["geometry.width"] = c.wire(rep.width);
        rec["geometry.height"] = c.wire(rep.height);
        rec["geometry.border"] = c.wire(rep.border_width);
        EXPECT_EQ(c.wire(rep.root), info.root);
        EXPECT_EQ(c.wire(rep.y), -20);
    }
    {
        c.sendWithId(XCB_MAP_WINDOW, window);
        auto map = RawClient::as<xcb_map_notify_event_t>(s.next("MapNotify"));
        rec["map.type"] = map.response_type;
        rec["map.sequence"] = c.wire(map.sequence);
        EXPECT_EQ(c.wire(map.event), window);
        EXPECT_EQ(c.wire(map.window), window);
        auto expose = RawClient::as<xcb_expose_event_t>(s.next("Expose"));
        rec["expose.type"] = expose.response_type;
        rec["expose.sequence"] = c.wire(expose.sequence);
        rec["expose.x"] = c.wire(expose.x);
        rec["expose.y"] = c.wire(expose.y);
        rec["expose.width"] = c.wire(expose.width);
        rec["expose.height"] = c.wire(expose.height);
        rec["expose.count"] = c.wire(expose.count);
        EXPECT_EQ(c.wire(expose.window), window);
    }

    // Errors carry the bad value, the opcodes and the sequence number.
    const uint32_t missing = info.resourceIdBase | 0x1234;
    {
        c.sendWithId(XCB_MAP_WINDOW, missing);
        s.error("error.window", XCB_WINDOW, missing, XCB_MAP_WINDOW);
    }
    {
        c.sendWithId(XCB_GET_ATOM_NAME, 0x0fffffff);
        s.error("error.atom", XCB_ATOM, 0x0fffffff, XCB_GET_ATOM_NAME);
    }
    {
        // A name longer than the request holds.
        xcb_intern_atom_request_t q{};
        q.major_opcode = XCB_INTERN_ATOM;
        q.name_len = c.wire<uint16_t>(64);
        q.length = c.lengthOf(sizeof q + 4);
        c.send(q, em8::test::paddedString("ABCD"));
        auto e = RawClient::as<xcb_generic_error_t>(s.next("error.length"));
        rec["error.length.code"] = e.error_code;
        rec["error.length.major"] = e.major_code;
        rec["error.length.sequence"] = c.wire(e.sequence);
    }
    {
        // Still served after the errors: a round trip.
        xcb_get_input_focus_request_t q{};
        q.major_opcode = XCB_GET_INPUT_FOCUS;
        q.length = c.lengthOf(sizeof q);
        c.send(q);
        rec["focus.sequence"] = c.wire(RawClient::as<xcb_get_input_focus_reply_t>(s.reply("GetInputFocus")).sequence);
    }
    return rec;
}

std::string differences(const Record &a, const Record &b, bool all) {
    std::string out;
    for (const auto &[key, value] : a) {
        if (!all && serverSpecific(key)) continue;
        auto it = b.find(key);
        if (it == b.end()) out += "  " + key + " missing\n";
        else if (it->second != value)
            out += "  " + key + ": " + std::to_string(value) + " vs " + std::to_string(it->second) + "\n";
    }
    return out;
}

constexpr const char *kScreen = "320x200";

TEST(XserverByteOrder, MsbFirstClientReadsWhatAnLsbFirstClientReads) {
    std::string error;
    auto server = ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", kScreen}, error);
    ASSERT_TRUE(server) << error;
    const Record msb = converse(server->display(), true);
    const Record lsb = converse(server->display(), false);
    ASSERT_FALSE(msb.empty());
    // Every field but the id range (each client has its own).
    EXPECT_EQ(differences(msb, lsb, false), "");
    EXPECT_EQ(msb.at("setup.width"), 320u);
    EXPECT_EQ(msb.at("setup.depth"), 8u);
    EXPECT_EQ(msb.at("atom.WM_NAME"), uint32_t{XCB_ATOM_WM_NAME});
    EXPECT_EQ(msb.at("atom.new"), lsb.at("atom.new"));  // one atom table for all clients
    EXPECT_TRUE(server->alive());
}

TEST(XserverByteOrder, MsbFirstClientReadsWhatItReadsFromXvfb) {
    const std::string xvfb = em8::test::xvfbProgram();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    std::string error;
    auto reference = ServerProcess::start(xvfb, {"-screen", "0", std::string(kScreen) + "x8", "-nolisten", "tcp"}, error);
    ASSERT_TRUE(reference) << error;
    auto server = ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", kScreen}, error);
    ASSERT_TRUE(server) << error;
    const Record expected = converse(reference->display(), true);
    const Record got = converse(server->display(), true);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(differences(expected, got, false), "") << "Xvfb vs Xem8";
}

}  // namespace
