#pragma once

#include <QtGlobal>

namespace velmo {
class HttpClient;

// The network module: the program's web requests over Qt Network, in a library of its own
// (libvelmo-net.so, beside libvelmo-app.so) so that the program starts without loading Qt Network
// and the security and proxy libraries beneath it.
inline constexpr char kNetModuleFile[] = "libvelmo-net.so";
inline constexpr char kCreateHttpClientSymbol[] = "velmo_create_http_client";
} // namespace velmo

// The module's one entry: a new client, owned by the caller, used on the calling thread.
extern "C" Q_DECL_EXPORT velmo::HttpClient* velmo_create_http_client();
