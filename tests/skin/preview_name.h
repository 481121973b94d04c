#pragma once
// The name a skin's preview picture is saved under, the same on both
// platforms so the contact sheet script reads either: "04 <skin's name>".
#include <string>

#include "kit/skin_reader.h"
#include "skin/skin_catalogue.h"

inline std::string PreviewName(int number) {
  const auto payload = SkinPayload(number);
  const kit::ReadResult read = kit::ReadSkin(payload.data(), payload.size());
  const auto it = read.skin.info.find("name");
  const std::string name = it == read.skin.info.end() ? std::string("?") : it->second;
  return (number < 10 ? "0" : "") + std::to_string(number) + " " + name;
}
