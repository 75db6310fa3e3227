#pragma once
// Every tag table in one include.
#include "net/chat_subjects.hpp"
#include "net/friend_subjects.hpp"
#include "net/login_subjects.hpp"
#include "net/racing_subjects.hpp"
#include "net/room_subjects.hpp"
#include "net/tags.hpp"
