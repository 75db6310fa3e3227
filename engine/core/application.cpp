#include "engine/core/application.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/world.hpp"

namespace engine {

void Application::Quit() { World::Current().RequestQuit(); }
bool Application::isQuitting() { return World::Current().quitRequested(); }
int Application::targetFrameRate() { return World::Current().targetFrameRate(); }
void Application::SetTargetFrameRate(int fps) { World::Current().SetTargetFrameRate(fps); }

std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && name ? name.get() : type.name();
  // The class name without its namespaces, as the player would call it.
  auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace engine
