#pragma once

#include "net/room_record.hpp"

namespace game {

// One member of a room as the server describes it; its wire form is read and written in net/.
using Player = net::Player;

}  // namespace game
