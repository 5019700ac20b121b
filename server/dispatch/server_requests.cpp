// Requests about the server as a whole: extensions, server grabs, the
// close-down mode, KillClient, the screen saver and the access list.
#include <xcb/bigreq.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <array>
#include <vector>

#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "dispatch/xserver.h"
#include "dispatch/xkb.h"
#include "dispatch/xtest.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// Major opcodes from 128 up belong to extensions; this value is what QueryExtension reports for
// BIG-REQUESTS.
constexpr uint8_t kBigRequestsOpcode = 128;

void queryExtension(Client &c, const Request &r) {
    auto q = r.fixed<xcb_query_extension_request_t>();
    const size_t n = r.order()(q.name_len);
    r.requireSize(sizeof q + n);
    // An unknown name is not an error: the reply then has present at 0 and zero opcodes.
    const ExtensionEntry *e = findExtension(r.string(sizeof q, n));
    xcb_query_extension_reply_t rep{};
    rep.present = e != nullptr;
    if (e) {
        rep.major_opcode = e->majorOpcode;
        rep.first_event = e->firstEvent;
        rep.first_error = e->firstError;
    }
    sendReply(c, rep);
}

void listExtensions(Client &c, const Request &r) {
    r.requireSize(4);
    xcb_list_extensions_reply_t rep{};
    // The count is a single byte on the wire, which limits the table to 255 extensions.
    rep.names_len = static_cast<uint8_t>(extensions().size());
    WireWriter w = replyWriter(c, rep);
    for (const ExtensionEntry &e : extensions()) {
        // Each name is a length byte followed by its characters, with no padding between names:
        // XTEST becomes 5 and then five letters.
        w.card8(static_cast<uint8_t>(e.name.size()));
        w.string(e.name);
    }
    c.sendReply(w);
}

void grabServer(Client &c, const Request &r) {
    r.requireSize(4);
    xserver().grab(c);
}

void ungrabServer(Client &c, const Request &r) {
    r.requireSize(4);
    xserver().ungrab(c);
}

// No size check here, because the protocol lets NoOperation have any length.
void noOperation(Client &, const Request &) {}

void setCloseDownMode(Client &c, const Request &r) {
    r.requireSize(4);
    // The cast needs CloseDown's values to match the wire's: 0 Destroy, 1 RetainPermanent, 2
    // RetainTemporary.
    c.setCloseDownMode(static_cast<CloseDown>(checkRange(r.data(), 0, 2)));
}

// Closes the client that made a given resource, or, for the special id AllTemporary, the clients
// whose resources were retained temporarily.
void killClient(Client &, const Request &r) {
    auto q = r.fixed<xcb_kill_client_request_t>();
    r.requireSize(sizeof q);
    const uint32_t id = r.order()(q.resource);
    if (id == XCB_KILL_ALL_TEMPORARY) {
        xserver().killTemporaryClients();
        return;
    }
    // The bits above kClientIdBits hold the index of the client that made the resource.
    const int index = static_cast<int>(id >> kClientIdBits);
    Client *victim = xserver().client(index);
    // A live client is not enough: the very resource must exist, or the id is reported as a bad
    // value. Index 0 is not a client that can be killed.
    if (index == 0 || !victim || !server::LookupResource(id)) badValue(id);
    xserver().killClient(*victim);
}

// The initial values double as the defaults that SetScreenSaver restores for a timeout or interval
// of -1.
struct ScreenSaver {
    int16_t timeout = 600, interval = 600;
    uint8_t preferBlanking = 1, allowExposures = 1;
};
// Shared by SetScreenSaver and GetScreenSaver only: the settings are kept to be reported back and
// drive no blanking.
ScreenSaver saver;

void setScreenSaver(Client &, const Request &r) {
    auto q = r.fixed<xcb_set_screen_saver_request_t>();
    r.requireSize(sizeof q);
    const auto timeout = static_cast<int16_t>(r.order()(q.timeout));
    const auto interval = static_cast<int16_t>(r.order()(q.interval));
    // -1 is the lowest value allowed. The error carries the 16 bits as sent, without sign
    // extension: -2 is reported as 65534. All four fields are checked before the first assignment,
    // so a refused request changes nothing.
    if (timeout < -1) badValue(static_cast<uint16_t>(timeout));
    if (interval < -1) badValue(static_cast<uint16_t>(interval));
    if (q.prefer_blanking > 2) badValue(q.prefer_blanking);
    if (q.allow_exposures > 2) badValue(q.allow_exposures);
    // A fresh object supplies the defaults; saver may already hold other values.
    const ScreenSaver defaults;
    saver.timeout = timeout == -1 ? defaults.timeout : timeout;
    saver.interval = interval == -1 ? defaults.interval : interval;
    if (q.prefer_blanking != 2) saver.preferBlanking = q.prefer_blanking;
    if (q.allow_exposures != 2) saver.allowExposures = q.allow_exposures;
}

void getScreenSaver(Client &c, const Request &r) {
    r.requireSize(4);
    xcb_get_screen_saver_reply_t rep{};
    rep.timeout = c.order()(static_cast<uint16_t>(saver.timeout));
    rep.interval = c.order()(static_cast<uint16_t>(saver.interval));
    rep.prefer_blanking = saver.preferBlanking;
    rep.allow_exposures = saver.allowExposures;
    sendReply(c, rep);
}

void forceScreenSaver(Client &, const Request &r) {
    r.requireSize(4);
    checkRange(r.data(), 0, 1);  // the screen is never blanked here
}

// The access list is empty and access control off: who may connect is
// decided by the authority (cookies, or local connections only).
void listHosts(Client &c, const Request &r) {
    r.requireSize(4);
    xcb_list_hosts_reply_t rep{};
    rep.mode = XCB_ACCESS_CONTROL_DISABLE;
    sendReply(c, rep);
}

void changeHosts(Client &c, const Request &r) {
    auto q = r.fixed<xcb_change_hosts_request_t>();
    r.requireSize(sizeof q + r.order()(q.address_len));
    checkRange(q.mode, 0, 1);
    if (!c.connection().local()) badAccess();
    badAccess();  // the list is not changeable: authorisation is by cookie
}

// Keeps no state: a valid request from a local connection succeeds without effect, and ListHosts
// goes on reporting access control as disabled. Other connections get an access error.
void setAccessControl(Client &c, const Request &r) {
    r.requireSize(4);
    checkRange(r.data(), 0, 1);
    if (!c.connection().local()) badAccess();
}

void bigRequests(Client &c, const Request &r) {
    // The data byte is the extension's minor opcode. It is checked before the size, so an unknown
    // one gives a Request error rather than a Length error.
    if (r.data() != XCB_BIG_REQUESTS_ENABLE) fail(XCB_REQUEST);
    r.requireSize(4);
    c.enableBigRequests();
    xcb_big_requests_enable_reply_t rep{};
    // Counted in 4-byte units, as request lengths are. The enabling applies to this client alone.
    rep.maximum_request_length = c.order()(XServer::kMaxRequestWords);
    sendReply(c, rep);
}

constexpr RequestEntry kRequests[] = {
    {XCB_GRAB_SERVER, "GrabServer", grabServer},
    {XCB_UNGRAB_SERVER, "UngrabServer", ungrabServer},
    {XCB_QUERY_EXTENSION, "QueryExtension", queryExtension},
    {XCB_LIST_EXTENSIONS, "ListExtensions", listExtensions},
    {XCB_SET_SCREEN_SAVER, "SetScreenSaver", setScreenSaver},
    {XCB_GET_SCREEN_SAVER, "GetScreenSaver", getScreenSaver},
    {XCB_CHANGE_HOSTS, "ChangeHosts", changeHosts},
    {XCB_LIST_HOSTS, "ListHosts", listHosts},
    {XCB_SET_ACCESS_CONTROL, "SetAccessControl", setAccessControl},
    {XCB_SET_CLOSE_DOWN_MODE, "SetCloseDownMode", setCloseDownMode},
    {XCB_KILL_CLIENT, "KillClient", killClient},
    {XCB_FORCE_SCREEN_SAVER, "ForceScreenSaver", forceScreenSaver},
    {XCB_NO_OPERATION, "NoOperation", noOperation},
};

// Rows give name, major opcode, first event, first error and handler. The zeros mean that the
// extension has no events or errors of its own. ListExtensions walks this table, so a new row is
// announced without further change there.
constexpr ExtensionEntry kExtensions[] = {
    {"BIG-REQUESTS", kBigRequestsOpcode, 0, 0, bigRequests},
    {"XTEST", kXTestOpcode, 0, 0, xtestRequest},
    {"XKEYBOARD", kXkbOpcode, kXkbFirstEvent, kXkbFirstError, xkbRequest},
};

}  // namespace

std::span<const RequestEntry> serverRequests() { return kRequests; }
std::span<const ExtensionEntry> extensions() { return kExtensions; }

}  // namespace em8::dispatch
