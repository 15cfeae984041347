/*
 * Runs qm-sounds over text descriptions of clips and checks its error messages, the WAV bytes it
 * writes and the sounds kept in the repository. Small readers pick header fields and samples out
 * of the file as raw bytes, and the output of the list command is parsed into a map of lengths.
 * The last test uses that map to compare each described length with the clip the engine loads, so
 * it needs the global asset path switched to the real assets and put back at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/storage.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

using Result = qmtest::ToolResult;

class QmSounds : public qmtest::ToolTest {
 protected:
  Result Run(const std::string& args) { return ToolTest::Run("qm-sounds", args); }
};

// Copying with memcpy avoids an unaligned read. The value takes the host's byte order, which
// agrees with the little-endian WAV fields on a little-endian machine. There is no bounds check,
// so the caller must know that four bytes exist at the offset.
std::uint32_t U32(const std::string& bytes, size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
// The result is unsigned, while 16-bit samples are signed, so callers cast it to int16_t: 0xFFFF
// then reads as -1.
std::uint16_t U16(const std::string& bytes, size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

// "name seconds" lines of `qm-sounds list`.
std::map<std::string, double> Lengths(const std::string& listing) {
  std::map<std::string, double> lengths;
  // Reading ends at the first pair that does not parse, so a malformed line drops itself and all
  // that follows. A repeated name keeps its last length.
  std::istringstream in(listing);
  std::string name;
  double seconds = 0.0;
  while (in >> name >> seconds) lengths[name] = seconds;
  return lengths;
}

TEST_F(QmSounds, BadDescriptionsStopWithFileLineAndReasonAndWriteNothing) {
  struct Case {
    std::string text;
    int line;
    std::string reason;
  };
  // A valid first clip, put before some faults to show that it is not written either when a later
  // line fails.
  const std::string ok = "fine 0.1 tone hz=440 dur=0.05\n";
  // Some numbers follow from the input. At 120 beats a minute a beat lasts 0.5 s, so the third
  // note starts at 1.0 s, and the reported end of 1.45 s shows that it sounds for 0.45 s of its
  // beat. The two equal tones at volume 0.8 add up to the peak of 1.60. In the range 440..20000
  // the far end is checked as well as the start.
  const std::vector<Case> cases = {
      {"", 1, "no clips described"},
      {ok + "# a comment\n\nlate 0.1 tone hz=440 dur=0.2\n", 4, "layer 1 ends at 0.2 s, after the clip's 0.1 s"},
      {ok + "fine 0.2 tone hz=440 dur=0.1\n", 2, "clip 'fine' is described twice"},
      {"bad-name 0.1 tone hz=440 dur=0.05\n", 1, "bad clip name 'bad-name' (letters, digits, _)"},
      {"x 0.1x tone hz=440 dur=0.05\n", 1, "length '0.1x' is not a number"},
      {"x 0.1\n", 1, "layer 1: empty layer"},
      {"x 0.1 tone hz=440 dur=0.05 | beep hz=1\n", 1, "layer 2: unknown layer 'beep' (tone, notes)"},
      {"x 0.1 tone wave=sinus hz=440 dur=0.05\n", 1,
       "layer 1: unknown wave 'sinus' (sine, triangle, square, saw, noise)"},
      {"x 0.1 tone hz=440\n", 1, "layer 1: missing dur"},
      {"x 0.1 tone dur=0.05\n", 1, "layer 1: missing hz"},
      {"x 0.1 tone hz=440 dur=0.05 vol=1.5\n", 1, "layer 1: vol 1.5 is outside 0..1"},
      {"x 0.1 tone hz=440..20000 dur=0.05\n", 1, "layer 1: hz 20000 is outside 20..11000"},
      {"x 0.1 tone hz=440 dur=0.05 dur=0.06\n", 1, "layer 1: key 'dur' given twice"},
      {"x 0.1 tone hz=440 dur=0.05 bpm=120\n", 1, "layer 1: unknown key 'bpm' for tone"},
      {"x 0.1 tone hz=440 dur=0.05 duty=0.3\n", 1, "layer 1: duty is only for square waves"},
      {"x 1 notes bpm=120 seq=C4:1,H4:1\n", 1, "layer 1: bad note 'H4'"},
      {"x 1 notes bpm=120 seq=C4\n", 1, "layer 1: seq item 'C4' needs :beats"},
      {"x 1 notes wave=noise bpm=120 seq=C4:1\n", 1, "layer 1: a noise seq plays x or r, not 'C4'"},
      {"x 2 notes bpm=120 seq=C4:1 rep=2.5\n", 1, "layer 1: rep 2.5 is not a whole number"},
      {"x 1 notes bpm=120 seq=C4:1,E4:1,G4:1\n", 1, "layer 1 ends at 1.45 s, after the clip's 1 s"},
      {ok + "loud 0.1 tone hz=440 dur=0.1 vol=0.8 | tone hz=440 dur=0.1 vol=0.8\n", 2,
       "loud peaks at 1.60 of full scale; lower its volumes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto file = Write("sounds.txt", c.text);
    const auto out = PathOf("Audio");
    Result r = Run("build " + file + " " + out);
    EXPECT_EQ(r.exitCode, 1);
    // The whole error stream is compared, so the tool must stop at the first fault and print
    // nothing else, not even its own name.
    EXPECT_EQ(r.err, file + ":" + std::to_string(c.line) + ": " + c.reason + "\n");
    // The cases share one output path, so a directory left by one case would fail the later ones
    // too.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(QmSounds, WritesMonoPcmWavOfTheDescribedLength) {
  // At 22,050 samples a second, 441 Hz gives a cycle of exactly 50 samples. In the chord each half
  // beat at 120 lasts 0.25 s, so the notes and the rest fill the 0.5 s together.
  const auto file =
      Write("sounds.txt",
            "beep 0.2 tone hz=441 dur=0.2 a=0.01 r=0.01 vol=0.5  # a plain sine\n"
            "chord 0.5 notes wave=square bpm=120 seq=C4+E4:0.5,r:0.5 vol=0.2 | tone wave=noise dur=0.1 lp=2000\n");
  Result built = Run("build " + file + " " + PathOf("Audio"));
  ASSERT_EQ(built.exitCode, 0) << built.err;

  const std::string wav = engine::ReadFile(PathOf("Audio/beep.wav")).value_or("");
  const std::uint32_t samples = 4410;  // 0.2 s at 22,050 Hz
  // The header takes 44 bytes and each sample two, 8864 in all. The assertion stops the test
  // before the fixed offsets below could run past a short or missing file.
  ASSERT_EQ(wav.size(), 44u + 2 * samples);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // This size counts what follows the field itself, so it is the file length less the first 8
  // bytes: 8864 - 8 = 8856.
  EXPECT_EQ(U32(wav, 4), 36u + 2 * samples);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32(wav, 16), 16u);
  EXPECT_EQ(U16(wav, 20), 1u);  // PCM
  EXPECT_EQ(U16(wav, 22), 1u);  // mono
  EXPECT_EQ(U32(wav, 24), 22050u);
  // Bytes per second: 22,050 samples of one channel at two bytes each. The next field is the two
  // bytes of one sample frame.
  EXPECT_EQ(U32(wav, 28), 44100u);
  EXPECT_EQ(U16(wav, 32), 2u);
  EXPECT_EQ(U16(wav, 34), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(U32(wav, 40), 2 * samples);
  // The envelope starts and ends silent; the sine reaches its volume in between.
  int peak = 0;
  for (std::uint32_t i = 0; i < samples; ++i)
    peak = std::max(peak, std::abs(static_cast<std::int16_t>(U16(wav, 44 + 2 * i))));
  EXPECT_EQ(static_cast<std::int16_t>(U16(wav, 44)), 0);
  EXPECT_EQ(static_cast<std::int16_t>(U16(wav, 44 + 2 * (samples - 1))), 0);
  // A quarter of the 50-sample cycle falls between two samples, so the highest sample can lie
  // slightly under the true top; the tolerance covers that.
  EXPECT_NEAR(peak, 0.5 * 32767, 200);

  // Noise comes from a fixed seed: the same description gives the same bytes.
  const std::string chord = engine::ReadFile(PathOf("Audio/chord.wav")).value_or("");
  // Half a second is 11,025 samples. Checking the size first also matters for the comparison
  // below, where two unreadable files would both become empty strings and pass as equal.
  EXPECT_EQ(chord.size(), 44u + 2 * 11025);
  ASSERT_EQ(Run("build " + file + " " + PathOf("Again")).exitCode, 0);
  EXPECT_EQ(engine::ReadFile(PathOf("Again/chord.wav")).value_or(""), chord);

  Result listed = Run("list " + file);
  // The list keeps the order of the description and prints six decimals.
  EXPECT_EQ(listed.out, "beep 0.200000\nchord 0.500000\n");
}

TEST_F(QmSounds, EveryClipTheGamePlaysIsBuiltAndLoadsWithItsDescribedLength) {
  // These names must match the descriptions and the WAV file names letter for letter, including
  // the capital in F_welcome.
  const std::vector<std::string> names = {"m_main",
                                          "m_game",
                                          "click",
                                          "coin_fly",
                                          "e_ui_fly_coin",
                                          "e_game_achievement_upgrade",
                                          "e_game_lighting_fly",
                                          "close",
                                          "e_bg_progress",
                                          "e_boom",
                                          "e_boom_fly",
                                          "e_box_appear",
                                          "e_crush_bonus_correct",
                                          "e_crush_bonus_repeat",
                                          "e_crush_btn_click",
                                          "e_crush_clear",
                                          "e_crush_fail",
                                          "e_crush_game_start",
                                          "e_crush_hint1",
                                          "e_crush_shuffle",
                                          "e_crush_word_down",
                                          "e_extra",
                                          "e_game_char_reach_coin",
                                          "e_game_char_revert",
                                          "e_game_char_select_0",
                                          "e_game_hint_appear",
                                          "e_game_hint_fly",
                                          "e_game_next_level",
                                          "e_game_right_fly",
                                          "e_game_shuffle",
                                          "e_game_tournament_flower_appear",
                                          "e_game_tournament_flower_get",
                                          "e_game_word_bonus",
                                          "e_game_word_failed",
                                          "e_game_word_piggybank",
                                          "e_game_word_repeat",
                                          "e_gift_progress",
                                          "e_hint_letter",
                                          "e_level_clear",
                                          "e_link_right",
                                          "e_magic_hint",
                                          "e_magic_hint_out",
                                          "e_skinchange",
                                          "e_ui_box_open",
                                          "e_ui_progressbar_growth",
                                          "hint_arrow_hit",
                                          "hint_arrow_tap",
                                          "shop_hint_get",
                                          "m_welcome",
                                          "F_welcome"};
  std::vector<std::string> all = names;
  // Two prefixes with eight words each add sixteen names, such as e_m_good and e_f_good.
  for (const char* voice : {"e_m_", "e_f_"}) {
    for (const char* word :
         {"good", "great", "brilliant", "wonderful", "amazing", "excellent", "fantastic", "incredible"}) {
      all.push_back(std::string(voice) + word);
    }
  }

  // The lengths come from the description in the source tree and the clips from the assets
  // directory, so changing a length in one without rebuilding the other fails here.
  Result listed = Run(std::string("list ") + QM_SOURCE_DIR "/content/sounds/sounds.txt");
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const auto lengths = Lengths(listed.out);

  const auto previousAssets = engine::Storage::StreamingAssetsPath();
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  engine::Audio::SetBackend(nullptr);  // the headless backend, which reads WAV lengths
  for (const auto& name : all) {
    SCOPED_TRACE(name);
    // This has to stop the test, because lengths.at below throws for a name that is not in the
    // map.
    ASSERT_TRUE(lengths.count(name)) << "not described";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(QM_ASSETS_DIR) / "Audio" / (name + ".wav")));
    auto clip = engine::Audio::LoadClip("Audio/" + name);
    ASSERT_NE(clip, nullptr);
    // Rounding to six decimals in the listing can shift a length by up to 0.0000005 s, which the
    // tolerance allows.
    EXPECT_NEAR(clip->length, lengths.at(name), 1e-6);
  }
  // Loops long enough not to nag, short enough to stay small.
  for (const char* music : {"m_main", "m_game"}) {
    EXPECT_GE(lengths.at(music), 8.0) << music;
    EXPECT_LE(lengths.at(music), 16.0) << music;
  }
  // Clips loaded from the real assets are dropped before the path changes back, so that later
  // tests do not meet them in the cache.
  engine::Audio::ClearCache();
  engine::Storage::SetStreamingAssetsPath(previousAssets);
}

}  // namespace
