#pragma once

#include <cstdint>
#include <string>

#include "core/jsd_utils.h"

// The identity under which the game talks to the game server: the server's user id, the
// authorization code of the login, the login kind and, for a Facebook login, its picture and
// nickname. Saved to "/account.dat" in the data folder; `isLogin` is never saved, so every start
// begins logged out until a login succeeds again.
//
// NOTE: the authorization code is a credential. It goes to the scrambled account file (owner-only
// on disk, as every saved file) and into request bodies, never to the log.
class Account {
 public:
  // Saved as its number; the fixed type keeps a damaged number a defined value until it is checked.
  enum LoginType : int32_t { kvGuest = 0, facebook = 1, apple = 2 };

  // A new record: logged out, user id -1, guest, no authorization code.
  static Account Create();

  virtual ~Account() = default;

  // The four members of a new record again.
  void GenNew();

  // ---- overridables, in their slot order ----
  // GenNew, then LoadFromFile(path).
  virtual void Init(const std::string& path);
  virtual Nivra::Json ToJSON() const;
  // False (no change) when json is absent or no object; else fills the saved members present. A
  // login type that names no kind is logged and left as it was, as if the key were missing.
  virtual bool FromJSON(const Nivra::Json* json);
  // True when the record reached the disk.
  [[nodiscard]] virtual bool SaveToFile(const std::string& path) const;
  // A missing or unreadable file leaves the record as it was.
  virtual void LoadFromFile(const std::string& path);

  // ---- properties; none of them saves anything ----
  int UserId() const { return userId; }
  void SetUserId(int value) { userId = value; }
  const std::string& AuthorCode() const { return authorCode; }
  void SetAuthorCode(std::string value) { authorCode = std::move(value); }
  LoginType mLoginType() const { return loginType; }
  void SetmLoginType(LoginType value) { loginType = value; }
  const std::string& AvatarUrl() const { return avatarUrl; }
  void SetAvatarUrl(std::string value) { avatarUrl = std::move(value); }
  const std::string& NickName() const { return nickName; }
  void SetNickName(std::string value) { nickName = std::move(value); }
  bool IsLogin() const { return isLogin; }
  void SetIsLogin(bool value) { isLogin = value; }

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, userId);
    JSD(v, authorCode);
    JSD(v, loginType);
    JSD(v, avatarUrl);
    JSD(v, nickName);
  }

 private:
  bool isLogin = false;
  // Kept with the account's fields although nothing reads or writes it.
  [[maybe_unused]] bool isCreate = false;
  int userId = -1;
  std::string authorCode;
  LoginType loginType = kvGuest;
  std::string avatarUrl;
  std::string nickName;
};

// A row of a friends list; the game never shows one.
struct FriendItemData {
  bool isSelf = false;
  std::string fbid;
  std::string nickname;
  int level = 0;
};
