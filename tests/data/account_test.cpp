/*
 * Checks what an account record holds when new, what a save file keeps, and how partial or damaged
 * data is taken in. The tests fill a record through its setters, pass it through JSON or a file in
 * a temporary folder, and read it back.
 */
#include "data/account.h"

#include <gtest/gtest.h>

#include "core/file_util_ex.h"
#include "support/log_recorder.h"
#include "support/temp_dir.h"

TEST(Account, NewRecordIsALoggedOutGuest) {
  const Account account = Account::Create();
  EXPECT_FALSE(account.IsLogin());
  EXPECT_EQ(account.UserId(), -1);
  EXPECT_EQ(account.mLoginType(), Account::kvGuest);
  EXPECT_EQ(account.AuthorCode(), "");
  // Comparing the dumped text fixes the order of the members as well as their values.
  EXPECT_EQ(account.ToJSON().dump(), R"({"userId":-1,"authorCode":"","loginType":0,"avatarUrl":"","nickName":""})");
}

TEST(Account, FileRoundTripKeepsTheLoginTypeAndDropsTheLoginState) {
  qmtest::ScopedDataFolder folder;
  const std::string path = (folder.Path() / "account.dat").string();
  Account account = Account::Create();
  account.SetUserId(4021);
  account.SetAuthorCode("code-xyz");
  account.SetmLoginType(Account::facebook);
  account.SetAvatarUrl("https://pic.example/u.png");
  account.SetNickName("Fb Name");
  // The state is set so that its loss can be seen: the record loaded below must come back logged
  // out.
  account.SetIsLogin(true);
  ASSERT_TRUE(account.SaveToFile(path));

  const auto raw = FileUtilEx::ReadJSON(path, true);
  ASSERT_TRUE(raw);
  // The raw file is read to pin the stored number, 1 for facebook, which existing saves depend on.
  EXPECT_EQ((*raw)["loginType"], 1);
  EXPECT_FALSE(raw->contains("isLogin"));

  Account loaded = Account::Create();
  loaded.Init(path);
  EXPECT_FALSE(loaded.IsLogin());
  EXPECT_EQ(loaded.UserId(), 4021);
  EXPECT_EQ(loaded.AuthorCode(), "code-xyz");
  EXPECT_EQ(loaded.mLoginType(), Account::facebook);
  EXPECT_EQ(loaded.NickName(), "Fb Name");
}

TEST(Account, PartialFileKeepsTheOtherMembers) {
  qmtest::ScopedDataFolder folder;
  const std::string path = (folder.Path() / "account.dat").string();
  ASSERT_TRUE(FileUtilEx::WriteJSON(path, Nivra::Json::parse(R"({"userId":77})"), true));
  Account account = Account::Create();
  // The file names only userId, so this code would survive if Init loaded over the old record.
  account.SetAuthorCode("stale");
  account.Init(path);
  EXPECT_EQ(account.UserId(), 77);
  EXPECT_EQ(account.AuthorCode(), "");  // Init starts from a new record
  EXPECT_EQ(account.mLoginType(), Account::kvGuest);

  // A missing file leaves the record as it was.
  account.SetUserId(5);
  account.LoadFromFile((folder.Path() / "none.dat").string());
  EXPECT_EQ(account.UserId(), 5);
  EXPECT_FALSE(account.FromJSON(nullptr));
}

TEST(Account, ALoginTypeThatNamesNoLoginKeepsTheRecordsOwn) {
  qmtest::LogRecorder log;
  // The last two values do not fit an int, and converting such a double is undefined in C++, so
  // the range has to be checked before the cast.
  for (double type : {3.0, 7.0, -1.0, 1e12, -1e300}) {
    Account account = Account::Create();
    account.SetmLoginType(Account::facebook);
    const Nivra::Json json = {{"userId", 9}, {"loginType", type}};
    ASSERT_TRUE(account.FromJSON(&json));
    EXPECT_EQ(account.mLoginType(), Account::facebook) << type;
    EXPECT_EQ(account.UserId(), 9) << "the rest of the record still loads";
    EXPECT_EQ(account.ToJSON()["loginType"], 1) << type;
  }
  EXPECT_TRUE(log.Contains("names no login"));
}
