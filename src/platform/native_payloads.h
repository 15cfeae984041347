#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The payloads handed to the native plug-in as compact JSON objects, keys in field order.

// The text of a payload (indent -1: compact). Text that is not UTF-8 (a title cut inside a
// character, say) is written as U+FFFD instead of throwing on the way to the plug-in.
std::string PayloadText(const nlohmann::ordered_json& payload, int indent);

struct ShareObject {
  int type = 0;  // 0 text, 1 image
  std::string title;
  std::string content;
  std::string url;
  std::string imagePath;

  nlohmann::ordered_json ToJsonObject() const;
  std::string ToJson() const { return PayloadText(ToJsonObject(), -1); }
  std::string ToString() const { return PayloadText(ToJsonObject(), 2); }
};

struct EmailObject {
  std::string title;
  std::string body;
  std::string to;

  nlohmann::ordered_json ToJsonObject() const;
  std::string ToJson() const { return PayloadText(ToJsonObject(), -1); }
  std::string ToString() const { return PayloadText(ToJsonObject(), 2); }
};

struct NotifyObject {
  int type = 0;
  std::string title;
  std::string content;
  std::string param;
  std::int64_t time = 0;
  std::string icon;
  std::string subText;

  nlohmann::ordered_json ToJsonObject() const;
  std::string ToJSON() const { return PayloadText(ToJsonObject(), -1); }
  std::string ToString() const { return PayloadText(ToJsonObject(), 2); }
};

struct NotifyObjectList {
  std::vector<NotifyObject> list;

  nlohmann::ordered_json ToJsonObject() const;
  std::string ToJSON() const { return PayloadText(ToJsonObject(), -1); }
  std::string ToString() const { return PayloadText(ToJsonObject(), 2); }
};

enum class NotifyStatus { NotDetermined = 0, Denied = 1, Authorized = 2 };
