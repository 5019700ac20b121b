#include "dispatch/xserver.h"

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "dispatch/damage.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "dispatch/setup.h"
#include "dispatch/window_state.h"
#include "mi/draw_budget.h"

namespace em8::dispatch {
namespace {

// Requests one client may have handled before the others get their turn.
constexpr int kRequestsPerTurn = 64;

}  // namespace

XServer &XServer::instance() {
    static XServer server;
    return server;
}

bool XServer::start(const os::ListenOptions &listen, os::Authority authority, std::string &error) {
    if (!signals_) signals_ = std::make_unique<os::SignalQueue>();
    lock_ = os::DisplayLock::take(listen.display, error);
    if (!lock_.held()) return false;
    listeners_ = os::Listeners::open(listen, error);
    if (listeners_.all().empty()) {
        lock_ = os::DisplayLock();
        return false;
    }
    authority_ = std::move(authority);
    return true;
}

uint32_t XServer::now() const {
    // The monotonic clock's milliseconds, as X servers count: a server that
    // has just started does not hand out times that look older than the
    // ones clients took from the system before.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

Client *XServer::client(int index) const {
    if (index <= 0 || index >= kMaxClients) return nullptr;
    return clients_[static_cast<size_t>(index)].get();
}

std::vector<Client *> XServer::clients() const {
    std::vector<Client *> result;
    for (const auto &c : usedSlots())
        if (c && c->running() && !c->gone()) result.push_back(c.get());
    return result;
}

Client *XServer::adopt(os::Connection connection) {
    size_t slot = 1;
    while (slot < clients_.size() && clients_[slot]) ++slot;
    if (slot == clients_.size()) return nullptr;
    clients_[slot] = std::make_unique<Client>(static_cast<int>(slot), std::move(connection));
    slotsInUse_ = std::max(slotsInUse_, slot + 1);
    // Nothing of the slot's last client carries over.
    suspended_.erase(static_cast<int>(slot));
    impervious_.erase(static_cast<int>(slot));
    return clients_[slot].get();
}

void XServer::acceptClients(size_t listener) {
    for (;;) {
        os::Accepted a = listeners_.accept(listener);
        if (!a.fd) return;
        adopt(os::Connection(std::move(a.fd), a.local));  // full: the connection closes at once
    }
}

void XServer::readFrom(Client &client) {
    os::Connection &conn = client.connection();
    if (!conn.fill(kMaxBufferedInput) && !conn.inputEnded()) client.markGone("connection failed");
}

void XServer::dispatch(Client &client, const Request &request) {
    client.nextRequest();
    const TranslationHold hold;
    uint16_t minor = 0;
    try {
        // A request whose drawing runs out of work is stopped part-way;
        // what it drew stays (and is recorded as damage), and it fails.
        const draw::RequestBudget budget;
        if (const RequestEntry *e = findRequest(request.opcode())) {
            e->handler(client, request);
        } else if (const ExtensionEntry *x = findExtension(request.opcode())) {
            minor = request.data();
            x->handler(client, request);
        } else {
            fail(XCB_REQUEST);
        }
        lastRequestWork_ = budget.spent();
        if (budget.exceeded()) badAlloc();
    } catch (const ProtocolError &e) {
        client.sendError(e.code, e.value, minor, request.opcode());
    } catch (const std::bad_alloc &) {
        client.sendError(XCB_ALLOC, 0, minor, request.opcode());
    }
    for (auto &f : requestDoneHandlers_) f();
}

bool XServer::serveOne(Client &client) {
    os::Connection &conn = client.connection();
    if (!client.running()) {
        switch (handleSetup(client, authority_)) {
        case SetupResult::NeedMore: return false;
        case SetupResult::Refused: client.markGone("refused at set-up"); return false;
        case SetupResult::Accepted: client.setRunning(); return true;
        }
    }
    auto in = conn.input();
    if (in.size() < 4) return false;
    const ByteOrder &order = client.order();
    uint16_t len16;
    std::memcpy(&len16, in.data() + 2, 2);
    uint64_t words = order(len16);
    bool big = false;
    if (words == 0) {
        if (!client.bigRequests()) {
            // Nothing after a zero length can be framed: answer and drop.
            client.nextRequest();
            client.sendError(XCB_LENGTH, 0, 0, in[0]);
            client.markGone("request of length 0");
            return false;
        }
        if (in.size() < 8) return false;
        uint32_t len32;
        std::memcpy(&len32, in.data() + 4, 4);
        words = order(len32);
        big = true;
        if (words < 2) {
            client.nextRequest();
            client.sendError(XCB_LENGTH, 0, 0, in[0]);
            client.markGone("big request shorter than its header");
            return false;
        }
    }
    if (words > kMaxRequestWords) {
        client.nextRequest();
        client.sendError(XCB_LENGTH, 0, 0, in[0]);
        client.markGone("request longer than the maximum request length");
        return false;
    }
    const size_t bytes = static_cast<size_t>(words) * 4;
    if (in.size() < bytes) return false;
    {
        Request request(in.subspan(0, bytes), big, order);
        dispatch(client, request);
    }
    conn.consume(bytes);
    return true;
}

bool XServer::mayServe(const Client &client) const {
    const int index = client.index();
    if (suspended_.contains(index)) return false;
    return !grabber_ || grabber_ == index || !client.running() || impervious_.contains(index);
}

bool XServer::serve(Client &client) {
    // A turn also ends once its requests have done a whole request's
    // budget of drawing: a client of huge requests holds the others up for
    // about one of them at a time, not for a turn's worth.
    int64_t work = 0;
    for (int i = 0; i < kRequestsPerTurn && !client.gone() && work < draw::kRequestWorkLimit; ++i) {
        if (!mayServe(client)) return false;
        lastRequestWork_ = 0;
        if (!serveOne(client)) return true;
        work += lastRequestWork_;
    }
    return false;
}

void XServer::setImpervious(Client &client, bool impervious) {
    if (impervious) impervious_.insert(client.index());
    else impervious_.erase(client.index());
}

void XServer::suspendClient(Client &client, std::chrono::milliseconds delay, std::function<void()> then) {
    suspended_[client.index()] = {std::chrono::steady_clock::now() + delay, std::move(then)};
}

void XServer::resumeDueClients() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = suspended_.begin(); it != suspended_.end();) {
        if (it->second.until > now) {
            ++it;
            continue;
        }
        auto then = std::move(it->second.then);
        const Client *c = client(it->first);
        it = suspended_.erase(it);
        if (then && c && !c->gone() && !c->retained()) then();
    }
}

int XServer::suspensionTimeout() const {
    if (suspended_.empty()) return -1;
    auto first = suspended_.begin()->second.until;
    for (const auto &[index, s] : suspended_) first = std::min(first, s.until);
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long>(0, wait.count()));
}

void XServer::destroyClient(Client &client) {
    const int index = client.index();
    for (auto &f : destroyHandlers_) f(client);
    freeClientResources(client);
    clients_[static_cast<size_t>(index)].reset();
    while (slotsInUse_ > 0 && !clients_[slotsInUse_ - 1]) --slotsInUse_;
}

void XServer::closeClient(Client &client) {
    const int index = client.index();
    if (grabber_ == index) grabber_ = 0;
    for (auto &f : goneHandlers_) f(client);
    forgetClientSelections(index);
    client.connection().close();
    if (client.running() && client.closeDownMode() != CloseDown::Destroy) {
        client.setRetained();  // its id range stays taken while its resources live
        return;
    }
    destroyClient(client);
    // The last connection closing in Destroy mode resets the server.
    bool anyConnected = false;
    for (const auto &c : usedSlots()) anyConnected |= c && !c->retained();
    if (!anyConnected && resetWhenIdle_ && !stopping_) resetPending_ = true;
}

void XServer::killClient(Client &client) {
    if (client.retained()) destroyClient(client);
    else client.markGone("killed");
}

void XServer::killTemporaryClients() {
    for (auto &c : usedSlots())
        if (c && c->retained() && c->closeDownMode() == CloseDown::RetainTemporary) destroyClient(*c);
}

void XServer::reset() {
    resetPending_ = false;
    grabber_ = 0;
    // What clients that left in a Retain mode kept goes first.
    for (auto &c : usedSlots())
        if (c && c->retained()) destroyClient(*c);
    for (auto &f : resetHandlers_) f();
    ++generation_;
    if (hooks_.onReset) hooks_.onReset();
}

void XServer::reap() {
    for (auto &c : usedSlots()) {
        if (!c) continue;
        if (c->connection().pendingOutput() > kMaxPendingOutput) c->markGone("does not read what it is sent");
        if (c->gone() && !c->retained()) {
            c->connection().flush();  // the last error, if the socket takes it
            closeClient(*c);
        }
    }
}

void XServer::finishTurn() {
    resumeDueClients();
    // Serve every client with complete requests, one turn each.
    std::vector<Client *> answered;  // shut their side, everything they sent served
    unfinished_.clear();
    for (auto &c : usedSlots()) {
        if (!c || c->gone()) continue;
        if (!serve(*c)) unfinished_.push_back(c->index());
        else if (c->connection().inputEnded()) answered.push_back(c.get());
    }
    for (auto &c : usedSlots())
        if (c && !c->retained() && !c->connection().flush()) c->markGone("write failed");
    // A client that shut its side of the connection (or closed it) after
    // sending requests has them answered: it leaves once the last reply is
    // written, or when writing fails.
    for (Client *c : answered)
        if (!c->connection().pendingOutput()) c->markGone("connection closed");
    reap();
    if (resetPending_) reset();
}

void XServer::serveReady() {
    for (auto &c : usedSlots())
        if (c && !c->retained() && !c->gone() && !c->connection().inputEnded()) readFrom(*c);
    finishTurn();
}

int XServer::run() {
    auto nextFrame = std::chrono::steady_clock::now();
    std::vector<pollfd> fds;
    std::vector<int> owners;  // per pollfd: -1 signals, -2 - i listener i, else client index
    while (!stopping_) {
        fds.clear();
        owners.clear();
        fds.push_back({signals_->fd(), POLLIN, 0});
        owners.push_back(-1);
        for (size_t i = 0; i < listeners_.all().size(); ++i) {
            fds.push_back({listeners_.all()[i].fd.get(), POLLIN, 0});
            owners.push_back(-2 - static_cast<int>(i));
        }
        bool workLeft = false;
        for (const auto &c : usedSlots()) {
            if (!c || c->retained()) continue;
            short events = c->connection().inputEnded() ? 0 : POLLIN;
            if (c->connection().pendingOutput()) events |= POLLOUT;
            fds.push_back({c->connection().fd(), events, 0});
            owners.push_back(c->index());
        }
        // Requests already buffered are served without waiting (half a
        // request is not: the rest comes with a POLLIN).
        for (int index : unfinished_) {
            const Client *c = client(index);
            workLeft |= c && !c->gone() && mayServe(*c);
        }
        int timeout = workLeft ? 0 : suspensionTimeout();
        if (hooks_.onFrame && !workLeft) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - std::chrono::steady_clock::now());
            const int frameWait = static_cast<int>(std::max<long>(0, wait.count()));
            timeout = timeout < 0 ? frameWait : std::min(timeout, frameWait);
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            std::perror("poll");
            return 1;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            const short re = fds[i].revents;
            const int owner = owners[i];
            if (owner == -1) {
                if (!re) continue;
                for (int sig : signals_->take()) {
                    if (sig == SIGUSR1) {
                        if (hooks_.onShot) hooks_.onShot();
                    } else {
                        stopping_ = true;
                    }
                }
            } else if (owner <= -2) {
                if (re & POLLIN) acceptClients(static_cast<size_t>(-2 - owner));
            } else if (Client *c = client(owner)) {
                // Past the end of its input only a hang-up is news: the
                // peer is gone both ways and nothing more reaches it.
                if (c->connection().inputEnded()) {
                    if (re & (POLLHUP | POLLERR)) c->markGone("connection closed");
                } else if (re & (POLLIN | POLLHUP | POLLERR)) {
                    readFrom(*c);
                }
            }
        }
        finishTurn();
        if (hooks_.onCycleEnd) hooks_.onCycleEnd();
        if (hooks_.onFrame && std::chrono::steady_clock::now() >= nextFrame) {
            if (!hooks_.onFrame()) stopping_ = true;
            nextFrame = std::max(nextFrame + hooks_.frameInterval, std::chrono::steady_clock::now());
        }
    }
    // Leaving: every client's resources go as at a reset.
    for (auto &c : usedSlots())
        if (c) destroyClient(*c);
    return 0;
}

}  // namespace em8::dispatch
