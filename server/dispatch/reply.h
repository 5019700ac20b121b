// Small helpers for handlers that answer with one wire structure.
#pragma once

#include "dispatch/client.h"
#include "dispatch/wire_writer.h"

namespace em8::dispatch {

// A writer holding the reply structure, for lists to follow.
template <class R>
WireWriter replyWriter(const Client &client, const R &reply) {
    WireWriter w(client.order());
    w.put(reply);
    return w;
}

template <class R>
void sendReply(Client &client, const R &reply) {
    WireWriter w = replyWriter(client, reply);
    client.sendReply(w);
}

}  // namespace em8::dispatch
