#pragma once

#include <string>

namespace game {

// One promoted app of the cross-promotion feed.
struct MyADS {
  std::string name;  // display name (not shown)
  std::string id;    // the app's store package id, also its picture's base name

  template <class V>
  void Visit(V& v) {
    v("name", name);
    v("id", id);
  }
};

}  // namespace game
