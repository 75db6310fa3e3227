#pragma once

#include <any>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;

// The operations of a component that can be reached by name: named messages and delayed calls.
// A component lists them next to its class:
//
//   const engine::MessageTable& Messages() const override {
//     static const engine::MessageTable table{{"Jump", &Horse::Jump}, {"SetSpeed", &Horse::SetSpeed}};
//     return table;
//   }
class MessageTable {
 public:
  using Call = void (*)(Component&, const void* member, const std::any* arg);

  struct Entry {
    std::string name;
    std::type_index argType = typeid(void);
    Call call = nullptr;
    // The member pointer, kept in raw storage so one entry type serves every component class.
    alignas(std::max_align_t) unsigned char member[sizeof(void(Component::*)()) * 2] = {};

    template <class C>
    Entry(std::string n, void (C::*f)()) : name(std::move(n)) {
      static_assert(sizeof(f) <= sizeof(member));
      std::memcpy(member, &f, sizeof f);
      call = [](Component& c, const void* m, const std::any*) {
        void (C::*fn)();
        std::memcpy(&fn, m, sizeof fn);
        (static_cast<C&>(c).*fn)();
      };
    }

    template <class C, class A>
    Entry(std::string n, void (C::*f)(A)) : name(std::move(n)), argType(typeid(std::decay_t<A>)) {
      static_assert(sizeof(f) <= sizeof(member));
      std::memcpy(member, &f, sizeof f);
      call = [](Component& c, const void* m, const std::any* arg) {
        void (C::*fn)(A);
        std::memcpy(&fn, m, sizeof fn);
        (static_cast<C&>(c).*fn)(std::any_cast<const std::decay_t<A>&>(*arg));
      };
    }

    bool takesArgument() const { return argType != typeid(void); }
  };

  MessageTable() = default;
  MessageTable(std::initializer_list<Entry> entries) : entries_(entries) {}

  const Entry* Find(std::string_view name) const {
    for (auto& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  const std::vector<Entry>& entries() const { return entries_; }

  static const MessageTable& Empty() {
    static const MessageTable empty;
    return empty;
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine
