// The X server as a whole: its clients, the event loop that reads their
// requests and writes what the server sends them, server grabs, the time,
// and the things the program asks of it (screen shots, stopping).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "dispatch/client.h"
#include "os/authority.h"
#include "os/display_lock.h"
#include "os/listener.h"
#include "os/signals.h"

namespace em8::dispatch {

class Request;

struct XServerHooks {
    std::function<void()> onShot;         // SIGUSR1
    // The last client left and the server resets (unless -noreset): the
    // program rebuilds its screens after the protocol state is cleared.
    std::function<void()> onReset;
    // Called every frameInterval while set (showing the screens on the
    // desktop); returning false stops the server.
    std::function<bool()> onFrame;
    std::chrono::milliseconds frameInterval{16};
    // Called once every turn of the loop, after the clients were served.
    std::function<void()> onCycleEnd;
};

class XServer {
public:
    static XServer &instance();

    // Takes the sockets and the authority; false with a message on error.
    bool start(const os::ListenOptions &listen, os::Authority authority, std::string &error);
    void setHooks(XServerHooks hooks) { hooks_ = std::move(hooks); }
    // Serves clients until a stop signal or stop(); returns the exit status.
    int run();
    void stop() { stopping_ = true; }
    // A connection made without the listeners (an in-process client, as a
    // fuzz target makes on a socket pair): it takes the first free slot.
    // Null when every slot is taken (the connection is closed).
    Client *adopt(os::Connection connection);
    // One turn of the loop without waiting: reads what every client's
    // socket holds now, serves, writes and drops clients as run() does.
    void serveReady();
    // A new server generation now, as when the last client leaves (what
    // retained clients left goes first).
    void resetNow() { reset(); }

    // Server time in milliseconds, as X timestamps count it (wraps).
    uint32_t now() const;

    Client *client(int index) const;
    // Every connected client past its set-up, in index order.
    std::vector<Client *> clients() const;
    // Drops a client's connection: its resources go, or stay, by its
    // close-down mode.
    void closeClient(Client &client);
    // KillClient: a connected client is closed as above; one that left its
    // resources behind loses them now.
    void killClient(Client &client);
    // KillClient(AllTemporary): the resources of every client that left in
    // RetainTemporary mode.
    void killTemporaryClients();

    // GrabServer: only the grabbing client's requests are processed.
    void grab(Client &client) { grabber_ = client.index(); }
    void ungrab(Client &client) {
        if (grabber_ == client.index()) grabber_ = 0;
    }
    // XTEST's GrabControl: an impervious client is served through other
    // clients' server grabs.
    void setImpervious(Client &client, bool impervious);
    // XTEST's delayed FakeInput: the client's requests wait for delay, then
    // then() runs and they go on.  Dropped if the client leaves first.
    void suspendClient(Client &client, std::chrono::milliseconds delay, std::function<void()> then);

    // Called for each client that disconnects, before its resources go
    // (grabs, selections, save-sets register here).
    void onClientGone(std::function<void(Client &)> f) { goneHandlers_.push_back(std::move(f)); }
    // Called when a client's resources are destroyed (at its close in
    // Destroy mode, at KillClient or at a reset), before they go: save-set
    // rescue and colour cells register here.
    void onClientDestroyed(std::function<void(Client &)> f) { destroyHandlers_.push_back(std::move(f)); }
    // Called after every request, whatever it did (the input side follows
    // window-tree changes from here: focus, grabs, the pointer's window).
    void onRequestDone(std::function<void()> f) { requestDoneHandlers_.push_back(std::move(f)); }
    // Called at a server reset, before the screens are rebuilt: protocol
    // state kept outside the server's records (selections, grabs, focus,
    // atoms) returns to its start.
    void onReset(std::function<void()> f) { resetHandlers_.push_back(std::move(f)); }
    void setResetWhenIdle(bool reset) { resetWhenIdle_ = reset; }
    // Server generations: 1 at start, one more at every reset.
    int generation() const { return generation_; }

    // Bounds on what one client may make the server hold.
    static constexpr size_t kMaxBufferedInput = 16u << 20;   // bytes of unread requests
    static constexpr size_t kMaxPendingOutput = 64u << 20;   // bytes the client has not read
    static constexpr uint32_t kMaxRequestWords = 4u << 20;   // with BIG-REQUESTS

private:
    XServer() = default;
    void acceptClients(size_t listener);
    void readFrom(Client &client);
    // Serves one turn of the client's requests; true when it has no
    // complete request left.
    bool serve(Client &client);
    // After reading: serve, write, drop who left, reset when due.
    void finishTurn();
    // Clients whose last turn ended with complete requests still buffered
    // (at the turn's bound, or held back by a grab or a suspension).
    std::vector<int> unfinished_;
    bool serveOne(Client &client);  // one set-up or request; false when none is complete
    void dispatch(Client &client, const Request &request);
    int64_t lastRequestWork_ = 0;  // drawing work of the request dispatched last
    void reap();

    os::DisplayLock lock_;
    os::Listeners listeners_ = os::Listeners();
    os::Authority authority_;
    std::unique_ptr<os::SignalQueue> signals_;
    std::vector<std::unique_ptr<Client>> clients_ = std::vector<std::unique_ptr<Client>>(kMaxClients);
    // The slots up to the highest one taken: every later one is empty, so
    // the loops of each turn stop there instead of at kMaxClients.
    size_t slotsInUse_ = 0;
    std::span<std::unique_ptr<Client>> usedSlots() { return {clients_.data(), slotsInUse_}; }
    std::span<const std::unique_ptr<Client>> usedSlots() const { return {clients_.data(), slotsInUse_}; }
    std::vector<std::function<void(Client &)>> goneHandlers_;
    std::vector<std::function<void()>> requestDoneHandlers_;
    std::vector<std::function<void()>> resetHandlers_;
    std::vector<std::function<void(Client &)>> destroyHandlers_;
    void destroyClient(Client &client);  // frees its resources and its slot
    bool resetWhenIdle_ = false;
    bool resetPending_ = false;
    int generation_ = 1;
    void reset();
    XServerHooks hooks_;
    int grabber_ = 0;
    struct Suspension {
        std::chrono::steady_clock::time_point until;
        std::function<void()> then;
    };
    std::map<int, Suspension> suspended_;  // by client index
    std::set<int> impervious_;
    bool mayServe(const Client &client) const;
    void resumeDueClients();
    // How long poll may wait for the next suspension to end (-1: none).
    int suspensionTimeout() const;
    bool stopping_ = false;
};

inline XServer &xserver() { return XServer::instance(); }

}  // namespace em8::dispatch
