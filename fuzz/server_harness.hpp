#pragma once
// The server's plug-ins behind the real dispatcher, as the server runs them, for the server_*
// fuzz targets. Each input runs in a fresh world: an in-memory database with three accounts, a
// worker pool, the login, friend, room and racing plug-ins, and three connections (sessions
// without a socket: what they are sent is queued, up to the server's bound, as for a client that
// does not read).
//
// Input: byte 0 says which connections start signed in (bit k: connection k, directly through the
// session registry, as a successful LoginUser leaves it); then messages, each
//   byte  head: bits 0-1 the connection (3 counts as 0), bits 2-3 the plug-in, counted from the
//         target's own (0 is the target's plug-in, 1 the next, ...)
//   byte  subject (the tag within the plug-in's range)
//   uint16 big-endian payload length (cut to what is left), then the payload.
// A LoginUser or AddUser with a password encrypted with fuzz/data/fuzz_rsa1024_key.pem signs in
// or creates for real: the accounts are "rider0", "rider1" and "rider2", password "password1".
//
// GALLOPRA_FUZZ_LOG=1 prints the server's log while an input runs.
//
// Counted as crashes besides what the sanitizers find: a plug-in that lets anything but
// net::ReadError out of a handler (the dispatcher logs those as "plug-in failed"), a handler that
// does not finish, and, once every connection has ended, anything left to wait for (a timer, a
// database job), a room or a registered session.
#include <cstddef>
#include <cstdint>

namespace fuzzserver {

inline constexpr int kConnections = 3;
inline constexpr const char* kPassword = "password1";

int Run(std::uint8_t ownPlugin, const std::uint8_t* data, std::size_t size);

}  // namespace fuzzserver
