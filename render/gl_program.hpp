#pragma once

#include <string>

namespace render {

// A linked vertex + fragment shader program.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; on failure returns false with the driver's log in `error`.
  bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
  unsigned id() const { return id_; }
  int Uniform(const char* name) const;

 private:
  unsigned id_ = 0;
};

}  // namespace render
