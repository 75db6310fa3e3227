#pragma once
#include <stdexcept>
#include <string>

namespace net {

// A read past the end of a payload. Handlers catch it (or let the dispatcher do so) and drop the
// rest of the message; what() is one of the fixed texts below.
class ReadError : public std::runtime_error {
 public:
  enum class Kind { EndOfData, LengthExceeded, ElementsExceeded };

  static constexpr const char* EndOfDataText = "Unable to read beyond the end of the data";
  static constexpr const char* LengthExceededText = "Length parameter exceeded bounds";
  static constexpr const char* ElementsExceededText = "Elements exceeded bounds";

  explicit ReadError(Kind kind) : std::runtime_error(TextOf(kind)), kind_(kind) {}
  Kind GetKind() const { return kind_; }

  static const char* TextOf(Kind kind) {
    switch (kind) {
      case Kind::LengthExceeded: return LengthExceededText;
      case Kind::ElementsExceeded: return ElementsExceededText;
      case Kind::EndOfData: break;
    }
    return EndOfDataText;
  }

 private:
  Kind kind_;
};

}  // namespace net
