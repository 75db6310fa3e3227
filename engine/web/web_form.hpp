#pragma once

#include <string>
#include <vector>

namespace engine {

// A multipart form for a POST: text fields and files.
class WebForm {
 public:
  struct Field {
    std::string name;
    std::string value;
    std::string fileName;     // empty for a text field
    std::string contentType;  // files: e.g. "image/png"
  };

  void AddField(std::string name, std::string value) { fields_.push_back({std::move(name), std::move(value), {}, {}}); }
  void AddBinaryData(std::string name, std::string bytes, std::string fileName,
                     std::string contentType = "application/octet-stream") {
    fields_.push_back({std::move(name), std::move(bytes), std::move(fileName), std::move(contentType)});
  }
  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

}  // namespace engine
