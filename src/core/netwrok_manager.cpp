#include "core/netwrok_manager.h"

#include "core/deploy_settings.h"
#include "framework/body_cipher.h"

void NetwrokManager::LoadBodyKey() {
  Nivra::HttpRequest::KEY = DeploySettings::GetString("httpBodyKey", Nivra::BodyCipher::SHIPPED_KEY);
  Nivra::HttpRequest::IV = DeploySettings::GetString("httpBodyIv", Nivra::BodyCipher::SHIPPED_IV);
}

void NetwrokManager::Awake() { LoadBodyKey(); }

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
  request->AddHeader("authorization", "bearer " + token);
  StartCoroutine(request->DoRequest());
  return request;
}
