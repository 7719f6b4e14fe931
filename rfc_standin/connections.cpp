// Connection slots: a slot is free when it holds no open handle. The handle counter skips
// 0, which means "none" to every caller of the library.
#include "rfc_standin/connections.h"

standin_connection *find_connection(standin_state &state, RFC_HANDLE handle) {
    if (handle == 0) return nullptr;
    for (int slot = 0; slot < standin_max_connections; ++slot)
        if (state.open_handles[slot] == handle) return &state.connections[slot];
    return nullptr;
}

standin_connection *add_connection(standin_state &state, const standin_system &system) {
    for (int slot = 0; slot < standin_max_connections; ++slot) {
        if (state.open_handles[slot] != 0) continue;
        standin_connection &connection = state.connections[slot];
        connection = standin_connection{};
        if (++state.last_handle == 0) ++state.last_handle;
        connection.handle = state.last_handle;
        state.open_handles[slot] = connection.handle;
        connection.system = system;
        state.last_opened = &connection.system;
        state.any_opened = true;
        return &connection;
    }
    return nullptr;
}

void close_connections(standin_state &state, RFC_HANDLE handle) {
    for (RFC_HANDLE &open : state.open_handles)
        if (open != 0 && (handle == 0 || open == handle)) open = 0;
}
