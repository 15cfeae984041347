/*
 * Starts HTTP exchanges as coroutines of this manager and reads the server's replies. Waking loads
 * the body key and IV into static members of HttpRequest, so one load serves all requests. Both
 * send methods return the shared request while its exchange is still to complete, and the result
 * arrives through onResult. ReplyData keeps no state and can be called from any such callback.
 */
#include "core/netwrok_manager.h"

#include "core/deploy_settings.h"
#include "core/json_text.h"
#include "framework/body_cipher.h"

void NetwrokManager::LoadBodyKey() {
  Nivra::HttpRequest::KEY = DeploySettings::GetString("httpBodyKey", Nivra::BodyCipher::SHIPPED_KEY);
  Nivra::HttpRequest::IV = DeploySettings::GetString("httpBodyIv", Nivra::BodyCipher::SHIPPED_IV);
}

void NetwrokManager::Awake() { LoadBodyKey(); }

std::optional<nlohmann::ordered_json> NetwrokManager::ReplyData(bool success, const std::string& text) {
  using Json = nlohmann::ordered_json;
  if (!success) return std::nullopt;
  // Depth-limited: the tree's copies and writer recurse, and a hostile body nested deep enough
  // would overflow the stack on the way.
  std::optional<Json> reply = JsonText::Parse(text);
  if (!reply || !reply->is_object()) return std::nullopt;
  auto code = reply->find("code");
  // The type is tested before get, which would throw on text, so a code of "0" in quotes is
  // refused while 0 and 0.0 both pass.
  if (code == reply->end() || !code->is_number() || code->get<double>() != 0.0) return std::nullopt;
  auto data = reply->find("data");
  // A null tree still means success, and callers must tell it apart from nullopt, which means
  // failure.
  if (data == reply->end()) return Json();
  return std::move(*data);
}

std::shared_ptr<Nivra::HttpRequest> NetwrokManager::SendHttpRequest(const std::string& url, const std::string& param,
                                                                    bool encrypt, ResultCallback onResult,
                                                                    Method method, int timeout) {
  auto request = Nivra::HttpRequest::Create(url, param, encrypt, std::move(onResult), method, timeout);
  StartCoroutine(request->DoRequest());
  return request;
}

std::shared_ptr<Nivra::HttpRequest> NetwrokManager::SendHttpRequestWithAuth(const std::string& url,
                                                                            const std::string& param, bool encrypt,
                                                                            const std::string& token,
                                                                            ResultCallback onResult, Method method,
                                                                            int timeout) {
  auto request = Nivra::HttpRequest::Create(url, param, encrypt, std::move(onResult), method, timeout);
  // The header is added before the task starts, so it is in place when the exchange begins.
  request->AddHeader("authorization", "bearer " + token);
  StartCoroutine(request->DoRequest());
  return request;
}
