#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math.h"

enum class BuildMode { Debug = 0, Release = 1 };

// Everything fixed when the app is built. The values that are the same for every deployment are
// compiled in as constants; the values that name a deployment (server origins, platform ids, links,
// the attribution key) come from the deployment settings, read once on first use (or by Load() at
// start-up) and fixed for the rest of the run. Those are functions, so nothing can read them before
// the assets folder is known.
class ProjectConfig {
 public:
  // ---- Build and version ----
  static constexpr BuildMode BUILD_MODE_UNSET = BuildMode::Debug;
#if defined(QM_BUILD_MODE_Debug)
  static constexpr BuildMode BUILD_MODE = BuildMode::Debug;
#else
  static constexpr BuildMode BUILD_MODE = BuildMode::Release;
#endif
  static inline const std::vector<std::string> BUILD_SCENES_ANDROID = {"Scenes/Main"};
  static inline const std::vector<std::string> BUILD_SCENES_IOS = {"Scenes/Main"};
  static inline const std::string BUILD_PATH_ANDROID = "proj.android";
  static inline const std::string BUILD_PATH_IOS = "proj.ios";
  static inline const std::string PACKAGE_ID_ANDROID = "com.plumex.puzzle.quillmoor";
  static inline const std::string APP_VERSION = "1.0.12";
  static constexpr int VERSION_CODE = 12;
  static constexpr int BUNDLE_VERSION_CODE_ANDROID = 12;
  static constexpr int BUNDLE_VERSION_CODE_IOS = 12;

  // ---- A/B groups and new players (indexed by group; the length is the number of groups) ----
  static constexpr int AB_TEST_GROUP_COUNT = 4;
  static constexpr std::array<int, AB_TEST_GROUP_COUNT> AB_TEST_GROUP_DIVISION = {10, 10, 0, 0};
  static constexpr std::array<int, AB_TEST_GROUP_COUNT> AB_TEST_INIT_COIN = {120, 120, 120, 120};
  static constexpr std::array<int, AB_TEST_GROUP_COUNT> AB_TEST_INIT_ENERGY = {30, 30, 30, 30};
  static constexpr std::array<int, AB_TEST_GROUP_COUNT> AB_TEST_INIT_SKIN = {1, 1, 1, 1};
  static inline const std::string DEFAULT_NICKNAME = "Player";

  // ---- Switches of this edition ----
  static constexpr bool DEBUG_SKIN = false;
  static constexpr bool DEBUG_IAP = false;
  static constexpr bool HAS_DEBUG = true;
  static constexpr bool IS_RICE_MODE = true;
  // The amounts the cash-out form offers, in whole dollars; the server accepts no others.
  static constexpr int CASH_OUT_OFFER_DOLLARS[3] = {20, 40, 60};
  static constexpr bool FB_ENABLE = false;
  static constexpr bool APPLE_ENABLE = false;
  static constexpr bool CHECK_DEBUG_PERMISSION = true;
  static constexpr int RANK_SIZE = 100;
  static constexpr int LOGIN_TRY_TIMES = 3;
  static constexpr int LOGIN_TIMEOUT = 10;

  // ---- Deployment values (from the deployment settings) ----
  static const std::string& PACKAGE_ID_IOS();
  static const std::string& AppsFlyerDevKey();
  static int GAME_ID();
  static int CLOUD_ID();
  static const std::string& CLIENT_ID();
  static int CLIENT_CODE();
  static const std::string& LOGIN_SERVER_URL();
  static const std::string& ADBOX_SERVER_URL();

  // ---- Game server ----
  static inline const std::string API_PROJECT = "quillmoor";
  // The game server's origin + "/api/" + API_PROJECT + "/".
  static const std::string& BASE_SERVER_URL();

  // Endpoint paths; the full address of each is BASE_SERVER_URL() + path (see Url()).
  static inline const std::string GET_BASE_GAME_DATA_PATH = "get_base_game_data";
  static inline const std::string SAVE_BASE_GAME_DATA_PATH = "update_base_game_data";
  static inline const std::string ADD_RV_COUNT_PATH = "add_rv_count";
  static inline const std::string ADD_INTER_COUNT_PATH = "add_inter_count";
  static inline const std::string GET_CASH_REACH_INFO_PATH = "get_cash_reach_info";
  static inline const std::string CASH_OUT_PATH = "cash_out";
  static inline const std::string GET_CASH_COUT_LIST_PATH = "get_cash_out_list";
  static inline const std::string GET_HB_CONFIG_PATH = "check/config";
  static inline const std::string GET_SERVER_TIME_PATH = "get_current_time";
  static inline const std::string GET_LEVELS_DATA_MANIFEST_PATH = "get_levels_data_manifest";
  static inline const std::string GET_LEVELS_DATA_PART_PATH = "get_levels_data_part";
  static inline const std::string GET_WORD_DF_PATH = "get_word_df";
  static inline const std::string GET_FRIENDS_GAME_DATA_PATH = "get_friends_data";
  static inline const std::string GET_DEBUG_PERMISSION_PATH = "get_debug_permission";
  static inline const std::string GET_RANK_LIST_PATH = "get_rank_data";
  static inline const std::string ADD_SCORE_TO_DAILY_COMBO_RANKING_LIST_PATH = "add_score_to_combo_rank_day";
  static inline const std::string ADD_SCORE_TO_WEEK_COMBO_RANKING_LIST_PATH = "add_score_to_combo_rank_week";
  static inline const std::string ADD_SCORE_TO_TOTAL_COMBO_RANKING_LIST_PATH = "add_score_to_combo_rank_total";
  static inline const std::string ADD_SCORE_TO_DAILY_PUZZLE_RANKING_LIST_PATH = "add_score_to_puzzle_rank_day";
  static inline const std::string ADD_SCORE_TO_WEEK_PUZZLE_RANKING_LIST_PATH = "add_score_to_puzzle_rank_week";
  static inline const std::string ADD_SCORE_TO_TOTAL_PUZZLE_RANKING_LIST_PATH = "add_score_to_puzzle_rank_total";
  static inline const std::string GET_ORDER_DATA_PATH = "get_order_data";
  static inline const std::string GET_ORDERS_DATA_PATH = "get_orders_data";
  static inline const std::string MARK_ORDER_PATH = "mark_order";
  // On LOGIN_SERVER_URL(), not on the game server.
  static inline const std::string GET_FRIENDS_LIST_PATH = "/open/v6/user/getFbFriendsList?userId={0}&imei=null";

  // BASE_SERVER_URL() + path.
  static std::string Url(const std::string& path);

  // Full addresses of the endpoints that have callers.
  static std::string GET_BASE_GAME_DATA_URL() { return Url(GET_BASE_GAME_DATA_PATH); }
  static std::string SAVE_BASE_GAME_DATA_URL() { return Url(SAVE_BASE_GAME_DATA_PATH); }
  static std::string ADD_RV_COUNT_URL() { return Url(ADD_RV_COUNT_PATH); }
  static std::string ADD_INTER_COUNT_URL() { return Url(ADD_INTER_COUNT_PATH); }
  static std::string GET_CASH_REACH_INFO_URL() { return Url(GET_CASH_REACH_INFO_PATH); }
  static std::string CASH_OUT_URL() { return Url(CASH_OUT_PATH); }
  static std::string GET_CASH_COUT_LIST_URL() { return Url(GET_CASH_COUT_LIST_PATH); }
  static std::string GET_HB_CONFIG_URL() { return Url(GET_HB_CONFIG_PATH); }
  static std::string GET_SERVER_TIME_URL() { return Url(GET_SERVER_TIME_PATH); }
  static std::string GET_LEVELS_DATA_MANIFEST_URL() { return Url(GET_LEVELS_DATA_MANIFEST_PATH); }
  static std::string GET_LEVELS_DATA_PART_URL() { return Url(GET_LEVELS_DATA_PART_PATH); }
  static std::string GET_WORD_DF_URL() { return Url(GET_WORD_DF_PATH); }
  static std::string GET_FRIENDS_GAME_DATA() { return Url(GET_FRIENDS_GAME_DATA_PATH); }
  static std::string GET_DEBUG_PERMISSION() { return Url(GET_DEBUG_PERMISSION_PATH); }
  static std::string GET_RANK_LIST() { return Url(GET_RANK_LIST_PATH); }
  static std::string ADD_SCORE_TO_DAILY_COMBO_RANKING_LIST() { return Url(ADD_SCORE_TO_DAILY_COMBO_RANKING_LIST_PATH); }
  static std::string ADD_SCORE_TO_WEEK_COMBO_RANKING_LIST() { return Url(ADD_SCORE_TO_WEEK_COMBO_RANKING_LIST_PATH); }
  static std::string ADD_SCORE_TO_TOTAL_COMBO_RANKING_LIST() { return Url(ADD_SCORE_TO_TOTAL_COMBO_RANKING_LIST_PATH); }
  static std::string ADD_SCORE_TO_DAILY_PUZZLE_RANKING_LIST() {
    return Url(ADD_SCORE_TO_DAILY_PUZZLE_RANKING_LIST_PATH);
  }
  static std::string ADD_SCORE_TO_WEEK_PUZZLE_RANKING_LIST() { return Url(ADD_SCORE_TO_WEEK_PUZZLE_RANKING_LIST_PATH); }
  static std::string ADD_SCORE_TO_TOTAL_PUZZLE_RANKING_LIST() {
    return Url(ADD_SCORE_TO_TOTAL_PUZZLE_RANKING_LIST_PATH);
  }
  static std::string GET_ORDER_DATA() { return Url(GET_ORDER_DATA_PATH); }
  static std::string GET_ORDERS_DATA() { return Url(GET_ORDERS_DATA_PATH); }
  static std::string MARK_ORDER() { return Url(MARK_ORDER_PATH); }
  // The friends-list address with its "{0}" still in place; the caller fills in the user id.
  static std::string GET_FRIENDS_LIST() { return LOGIN_SERVER_URL() + GET_FRIENDS_LIST_PATH; }

  // ---- Letter colours, indexed by a background's SquareColor column ----
  static constexpr std::array<engine::Color, 3> SQUARE_COLORS = {
      engine::Color(1, 1, 1, 1), engine::Color(0, 0, 0, 116.0f / 255.0f), engine::Color(1, 1, 1, 220.0f / 255.0f)};
  static constexpr std::array<engine::Color, 3> HINT_COLORS = {
      engine::Color(1, 1, 1, 1), engine::Color(1, 1, 1, 1),
      engine::Color(55.0f / 255.0f, 55.0f / 255.0f, 55.0f / 255.0f, 1)};
  // The tables' entries for a background's index. The index comes from the background table, so a
  // value outside 0..2 takes colour 0 (logged once) rather than reading past the table.
  static engine::Color SquareColor(int squareColorIndex);
  static engine::Color HintColor(int squareColorIndex);

  // ---- Links (deployment values) ----
  static const std::string& PRIVACY_URL();
  static const std::string& TERM_SERVICE_URL();
  static const std::string& PRIVACY_VL_URL();
  static const std::string& TERM_SERVICE_VL_URL();
  static const std::string& CONTACT_US_ADDRESS();
  static const std::string& SHARE_URL_ANDROID();
  static const std::string& SHARE_URL_IOS();
  static inline const std::string SHARE_URL = "";
  // The Android application id, passed to the store-rating call.
  static inline const std::string& APP_ID = PACKAGE_ID_ANDROID;

  static std::string GetDefaultLang() { return "EN"; }

  // Reads the deployment values now (start-up does this once the assets folder is set). Later calls
  // keep the values already read, so they stay fixed for the run.
  static void Load();
  // Forgets the values read so the next access reads the settings again (tests only).
  static void ReloadForTesting();
};
