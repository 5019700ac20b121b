#include <gtest/gtest.h>

#include "xserver_hostile_cases.h"

#include <cstdio>

namespace em8::test {

std::string Resources::nameOf(uint32_t value) const {
    const std::pair<uint32_t, const char *> named[] = {
        {root, "root"},     {defaultColormap, "default colormap"}, {window, "window"}, {gc, "gc"},
        {pixmap, "pixmap"}, {font, "font"}, {colormap, "colormap"}, {cursor, "cursor"},
    };
    for (const auto &[id, name] : named)
        if (value == id) return name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", value);
    return hex;
}

std::vector<uint8_t> withId(const RawClient &c, uint8_t opcode, uint32_t id) {
    xcb_map_window_request_t q{};  // the layout all of them share
    q.major_opcode = opcode;
    q.window = c.wire(id);
    return request(c, q);
}

std::string describe(const CaseOutcome &o) {
    std::string s = o.answered ? "answered" : "no answer";
    for (size_t i = 0; i < o.values.size(); ++i)
        s += ", error " + (i < o.codes.size() ? std::to_string(o.codes[i]) : "") + " (" + o.values[i] + ")";
    return s;
}

namespace {

Resources makeResources(RawClient &c, const SetupInfo &info) {
    Resources r;
    r.root = info.root;
    r.defaultColormap = info.defaultColormap;
    r.visual = info.rootVisual;
    r.window = c.newId();
    xcb_create_window_request_t w{};
    w.major_opcode = XCB_CREATE_WINDOW;
    w.depth = info.rootDepth;
    w.wid = c.wire(r.window);
    w.parent = c.wire(info.root);
    w.width = c.wire<uint16_t>(20);
    w.height = c.wire<uint16_t>(20);
    w._class = c.wire<uint16_t>(XCB_WINDOW_CLASS_INPUT_OUTPUT);
    w.length = c.lengthOf(sizeof w);
    c.send(w);
    r.gc = c.newId();
    xcb_create_gc_request_t g{};
    g.major_opcode = XCB_CREATE_GC;
    g.cid = c.wire(r.gc);
    g.drawable = c.wire(info.root);
    g.length = c.lengthOf(sizeof g);
    c.send(g);
    r.pixmap = c.newId();
    xcb_create_pixmap_request_t p{};
    p.major_opcode = XCB_CREATE_PIXMAP;
    p.depth = info.rootDepth;
    p.length = c.lengthOf(sizeof p);
    p.pid = c.wire(r.pixmap);
    p.drawable = c.wire(info.root);
    p.width = p.height = c.wire<uint16_t>(8);
    c.send(p);
    r.font = c.newId();
    xcb_open_font_request_t f{};
    f.major_opcode = XCB_OPEN_FONT;
    f.fid = c.wire(r.font);
    f.name_len = c.wire<uint16_t>(6);
    f.length = c.lengthOf(sizeof f + 6);
    c.send(f, paddedString("cursor"));
    r.colormap = c.newId();
    xcb_create_colormap_request_t m{};
    m.major_opcode = XCB_CREATE_COLORMAP;
    m.length = c.lengthOf(sizeof m);
    m.mid = c.wire(r.colormap);
    m.window = c.wire(info.root);
    m.visual = c.wire(info.rootVisual);
    c.send(m);
    r.cursor = c.newId();
    xcb_create_glyph_cursor_request_t k{};
    k.major_opcode = XCB_CREATE_GLYPH_CURSOR;
    k.length = c.lengthOf(sizeof k);
    k.cid = c.wire(r.cursor);
    k.source_font = k.mask_font = c.wire(r.font);
    k.source_char = c.wire<uint16_t>(68);
    k.mask_char = c.wire<uint16_t>(69);
    k.fore_red = k.fore_green = k.fore_blue = c.wire<uint16_t>(0xffff);
    c.send(k);
    return r;
}

}  // namespace

std::unique_ptr<HostileServers> HostileServers::start(std::string &error) {
    auto s = std::unique_ptr<HostileServers>(new HostileServers);
    s->xem8_ = ServerProcess::start(xem8Program(), {"-screen", "0", "200x150"}, error);
    if (!s->xem8_) return nullptr;
    if (xvfbProgram().empty()) {
        error = "Xvfb is not installed";
        return nullptr;
    }
    // -noreset: no client stays on it between cases, and a reset would
    // refuse the next one while it lasts.
    s->xvfb_ = ServerProcess::start(xvfbProgram(), {"-screen", "0", "200x150x8", "-nolisten", "tcp", "-noreset"}, error);
    if (!s->xvfb_) return nullptr;
    s->survivor_ = std::make_unique<Survivor>(s->xem8_->displayName());
    if (!s->survivor_->connected() || !s->survivor_->patterned()) {
        error = "the survivor did not come up";
        return nullptr;
    }
    return s;
}

CaseOutcome HostileServers::run(const HostileCase &hostile, bool onXvfb) {
    CaseOutcome out;
    ReadyClient ready = connectReady((onXvfb ? xvfb_ : xem8_)->display());
    if (!ready.client) return out;
    RawClient &c = *ready.client;
    const Resources r = makeResources(c, ready.info);
    const Outcome made = roundTripOutcome(c);
    if (!made.replied || !made.errors.empty()) {
        out.values.push_back("the resources were not made: " + std::to_string(made.firstCode));
        return out;
    }
    const std::vector<uint8_t> bytes = hostile.bytes(c, r);
    c.sendBytes(bytes.data(), bytes.size());
    uint16_t requests = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); ++requests) {
        uint16_t words;
        std::memcpy(&words, bytes.data() + at + 2, 2);
        at += size_t{c.wire(words)} * 4;
        if (words == 0) break;
    }
    c.countRequests(requests);
    const Outcome o = roundTripOutcome(c, 5000);
    out.answered = o.replied;
    out.codes = o.codes;
    for (size_t i = 0; i < o.codes.size(); ++i) {
        // Errors of a resource, an atom or a value name what was bad; the
        // others' value is unused (and not zero on every server).
        const uint8_t code = o.codes[i];
        const bool named = code == XCB_VALUE || (code >= XCB_WINDOW && code <= XCB_FONT) || code == XCB_DRAWABLE ||
                           code == XCB_COLORMAP || code == XCB_G_CONTEXT || code == XCB_ID_CHOICE;
        out.values.push_back(named ? r.nameOf(o.badValues[i]) : "");
    }
    return out;
}

void HostileCaseTest::SetUpTestSuite() {
    std::string error;
    servers_ = HostileServers::start(error);
    if (!servers_) std::fprintf(stderr, "%s\n", error.c_str());
}

void HostileCaseTest::expectAnsweredAsOnXvfb() {
    ASSERT_TRUE(servers_);
    const HostileCase &hostile = GetParam();
    const auto xvfb = servers_->run(hostile, true);
    const auto xem8 = servers_->run(hostile, false);
    EXPECT_FALSE(xvfb.codes.empty()) << "Xvfb took it without an error: " << describe(xvfb);
    CaseOutcome expected = xvfb;
    if (hostile.protocolValue)
        for (auto &v : expected.values) v = hostile.protocolValue;
    EXPECT_EQ(xem8, expected) << "Xem8: " << describe(xem8) << "\nXvfb: " << describe(xvfb);
    EXPECT_TRUE(servers_->alive());
    servers_->survivor().expectIntact();
}

}  // namespace em8::test
