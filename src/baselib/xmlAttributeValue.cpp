// Text of a tagged attribute value, through the shared attribute text forms.
#include "baselib/xmlAttributeValue.h"

#include "baselib/xmlTextForm.h"

// Still a path value when the name is unusable, only without a text.
TXMLAttributeValue::TXMLAttributeValue(const std::filesystem::path& path) : value_(std::filesystem::path()) {
  if (!path.empty()) value_ = path;
}

std::string TXMLAttributeValue::ToEscapedString() const {
  switch (GetKind()) {
    case KIND_INT: return std::string(FormatXMLInt(std::get<int>(value_)).View());
    case KIND_STRING: return EscapeXMLText(std::get<std::string>(value_));
    case KIND_BOOL: return FormatXMLBool(std::get<bool>(value_));
    case KIND_FLOAT: return std::string(FormatXMLFloat(std::get<float>(value_)).View());
    case KIND_PATH: return EscapeXMLText(std::get<std::filesystem::path>(value_).native());
    default: return {};
  }
}
