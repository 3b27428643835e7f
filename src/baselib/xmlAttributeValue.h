// One attribute value of any kind, carried to the XML writer's string
// attribute operation. The writer builds it for paths; the other kinds exist
// for callers that hand a value over without knowing its kind.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

class TXMLAttributeValue {
 public:
  // Kind numbers; they equal the index of the held alternative.
  enum Kind : int { KIND_NONE = 0, KIND_INT = 1, KIND_STRING = 2, KIND_BOOL = 3, KIND_FLOAT = 4, KIND_PATH = 5 };

  TXMLAttributeValue() = default;
  explicit TXMLAttributeValue(int value) : value_(value) {}
  explicit TXMLAttributeValue(std::string value) : value_(std::move(value)) {}
  explicit TXMLAttributeValue(const char* value) : value_(std::string(value != nullptr ? value : "")) {}
  explicit TXMLAttributeValue(bool value) : value_(value) {}
  explicit TXMLAttributeValue(float value) : value_(value) {}
  // A path value (kind 5); an empty (unusable) path leaves its text empty.
  explicit TXMLAttributeValue(const std::filesystem::path& path);

  int GetKind() const { return static_cast<int>(value_.index()); }

  // The attribute text: an int in decimal, a bool "T"/"F", a float in "%f"
  // with a point; a text or a path (its full path as held) with the five
  // markup characters escaped; nothing for an empty value.
  std::string ToEscapedString() const;

 private:
  std::variant<std::monostate, int, std::string, bool, float, std::filesystem::path> value_;
};
