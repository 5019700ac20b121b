/*
 * Finds a core request in an array indexed by opcode, built from the families' lists at the first
 * lookup, and an extension by scanning the extension list for its name or major opcode.
 */
#include "dispatch/request_table.h"

#include <array>

namespace em8::dispatch {
namespace {

struct Table {
    std::array<const RequestEntry *, 128> core{};
    // Calling the families also runs their set-up: pixmapRequests sets the pixmap freer here. If
    // two entries share an opcode, the later one wins.
    Table() {
        for (auto family : {windowRequests(), propertyRequests(), selectionRequests(), inputRequests(),
                            gcRequests(), pixmapRequests(), drawingRequests(), imageRequests(),
                            textRequests(), fontRequests(), colormapRequests(), cursorRequests(),
                            serverRequests()})
            for (const RequestEntry &e : family)
                if (e.opcode < core.size()) core[e.opcode] = &e;
    }
};

const Table &table() {
    static const Table t;
    return t;
}

}  // namespace

const RequestEntry *findRequest(uint8_t opcode) {
    return opcode < table().core.size() ? table().core[opcode] : nullptr;
}

const ExtensionEntry *findExtension(std::string_view name) {
    for (const ExtensionEntry &e : extensions())
        if (e.name == name) return &e;
    return nullptr;
}

const ExtensionEntry *findExtension(uint8_t majorOpcode) {
    for (const ExtensionEntry &e : extensions())
        if (e.majorOpcode == majorOpcode) return &e;
    return nullptr;
}

}  // namespace em8::dispatch
