#pragma once

#include "net/room_record.hpp"

namespace game {

// One open room as the server lists it; its wire form is read and written in net/.
using Room = net::Room;

}  // namespace game
