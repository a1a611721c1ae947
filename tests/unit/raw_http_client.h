#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvalis::testing {

// A bare client of the loopback listeners, sending and reading raw bytes as a browser would.

// A connection to 127.0.0.1:`port` whose reads give up after 10 s; -1 when refused.
int connect_to(std::uint16_t port);
// Sends every byte, stopping quietly once the peer has gone.
void send_all(int fd, std::string_view bytes);
// Everything the peer sends until it closes the connection or the read limit passes.
std::string read_to_end(int fd);

}  // namespace orvalis::testing
