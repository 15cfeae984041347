/*
 * Turns the text form of the clips into SoundClip records. Parse cuts the text into lines, skips
 * blank and comment lines and gives each remaining one to a new LineParser, whose Clip method
 * reads name and length and has Layer turn key=value words into a wave, an envelope and timed
 * events. A failure travels up as nullopt while its reason waits in the parser's error, until
 * Parse adds file and line. The pieces in between are views into the caller's text, which must
 * stay alive during the parse; the result owns its strings.
 */
#include "sound_description.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// 22050 / 2 - 25 gives 11000 Hz, the upper bound for notes, hz and lp alike.
constexpr double kMaxHz = kSoundSampleRate / 2.0 - 25.0;  // keep clear of aliasing at Nyquist
constexpr double kMaxClipSeconds = 60.0;

std::string Number(double v) {
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Keeps empty parts and gives at least one part even for empty text, so Clip may use layers[0]
// unchecked and "a||b" still shows its empty middle layer.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  while (true) {
    size_t end = text.find(separator, begin);
    parts.push_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) return parts;
    begin = end + 1;
  }
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t begin = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > begin) words.push_back(text.substr(begin, i - begin));
  }
  return words;
}

// A '#' opens a comment only at the line's start or after a blank, so the sharp in "C#5" survives.
std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  }
  return line;
}

bool ValidName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Reads one line; the first fault stops it and is kept in `error`.
class LineParser {
 public:
  std::string error;

  std::optional<SoundClip> Clip(std::string_view text, int line) {
    SoundClip clip;
    clip.line = line;
    auto layers = Split(text, '|');
    // For "ping 0.5 tone hz=440 dur=0.2" the length word ends 8 characters in; those 8 are cut
    // from layers[0] below, leaving " tone hz=440 dur=0.2" for Layer.
    auto head = Words(layers[0]);
    if (head.size() < 2) return Fail("expected: name length layer [| layer]...");
    if (!ValidName(head[0])) return Fail("bad clip name '" + std::string(head[0]) + "' (letters, digits, _)");
    clip.name = std::string(head[0]);
    auto length = Ranged(head[1], 0.01, kMaxClipSeconds, "length");
    if (!length) return std::nullopt;
    clip.length = *length;
    // The first layer shares its part of the line with the head.
    layers[0].remove_prefix(head[1].data() + head[1].size() - layers[0].data());
    for (size_t i = 0; i < layers.size(); ++i) {
      const std::string label = "layer " + std::to_string(i + 1);
      auto layer = Layer(layers[i], line);
      if (!layer) return Fail(label + ": " + error);
      // The slack forgives rounding from adding up many step times, so a sequence meant to end
      // exactly with the clip passes.
      if (layer->End() > clip.length + 1e-9) {
        return Fail(label + " ends at " + Number(layer->End()) + " s, after the clip's " + Number(clip.length) + " s");
      }
      clip.layers.push_back(std::move(*layer));
    }
    return clip;
  }

 private:
  using Chord = std::optional<std::vector<double>>;  // nullopt: a rest; empty: a noise hit
  struct Step {
    Chord chord;
    double beats;
  };

  std::nullopt_t Fail(std::string reason) {
    error = std::move(reason);
    return std::nullopt;
  }

  std::optional<double> Num(std::string_view text, std::string_view what) {
    double v = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so "1.5x" fails. from_chars also reads "inf" and "nan"; NaN
    // would slip through Ranged, where both comparisons are false for it.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
      return Fail(std::string(what) + " '" + std::string(text) + "' is not a number");
    }
    return v;
  }

  std::optional<double> Ranged(std::string_view text, double min, double max, std::string_view what) {
    auto v = Num(text, what);
    if (v && (*v < min || *v > max)) {
      return Fail(std::string(what) + " " + Number(*v) + " is outside " + Number(min) + ".." + Number(max));
    }
    return v;
  }

  // The callers' lower bound of 20 keeps `from` above zero, which the synthesizer's ratio to /
  // from needs.
  std::optional<SoundSweep> Sweep(std::string_view text, double min, double max, std::string_view what) {
    SoundSweep sweep;
    sweep.set = true;
    size_t dots = text.find("..");
    // Without dots, substr(0, npos) is the whole text: "440" gives from = to = 440, a steady
    // value, while "440..880" gives 440 and 880.
    auto from = Ranged(text.substr(0, dots), min, max, what);
    if (!from) return std::nullopt;
    sweep.from = sweep.to = *from;
    if (dots != std::string_view::npos) {
      auto to = Ranged(text.substr(dots + 2), min, max, what);
      if (!to) return std::nullopt;
      sweep.to = *to;
    }
    return sweep;
  }

  std::optional<Wave> WaveOf(std::string_view text) {
    static const std::map<std::string_view, Wave> kWaves = {{"sine", Wave::Sine},
                                                            {"triangle", Wave::Triangle},
                                                            {"square", Wave::Square},
                                                            {"saw", Wave::Saw},
                                                            {"noise", Wave::Noise}};
    auto it = kWaves.find(text);
    if (it == kWaves.end())
      return Fail("unknown wave '" + std::string(text) + "' (sine, triangle, square, saw, noise)");
    return it->second;
  }

  // "A4" is 440 Hz; also "C#5", "Eb3".
  std::optional<double> Pitch(std::string_view text) {
    // Offsets count from C because octave numbers change at C: A4 lies 9 semitones above C4.
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    std::string_view rest = text;
    if (rest.empty() || rest[0] < 'A' || rest[0] > 'G') return Fail("bad note '" + std::string(text) + "'");
    int semitone = kSemitones[rest[0] - 'A'];
    rest.remove_prefix(1);
    if (!rest.empty() && (rest[0] == '#' || rest[0] == 'b')) {
      // The result may leave 0..11: Cb4 becomes -1 and lands on B3's pitch, which the formula
      // below handles without a special case.
      semitone += rest[0] == '#' ? 1 : -1;
      rest.remove_prefix(1);
    }
    int octave = -1;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), octave);
    if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size() || octave < 0 || octave > 8) {
      return Fail("bad note '" + std::string(text) + "'");
    }
    // The bracket is the distance from A4 in semitones: A4 gives 12 * 5 + 9 - 69 = 0 and 440 Hz,
    // C4 gives -9 and about 261.6 Hz.
    double hz = 440.0 * std::pow(2.0, (12 * (octave + 1) + semitone - 69) / 12.0);
    if (hz < 20.0 || hz > kMaxHz) return Fail("note '" + std::string(text) + "' is out of range");
    return hz;
  }

  // "C4+E4+G4:2,r:0.5,G4:0.5"; noise layers play hits written "x".
  std::optional<std::vector<Step>> Sequence(std::string_view text, bool noise) {
    std::vector<Step> steps;
    for (auto item : Split(text, ',')) {
      size_t colon = item.find(':');
      if (colon == std::string_view::npos) return Fail("seq item '" + std::string(item) + "' needs :beats");
      auto what = item.substr(0, colon);
      auto beats = Ranged(item.substr(colon + 1), 0.01, 64.0, "beats");
      if (!beats) return std::nullopt;
      if (what == "r") {
        steps.push_back({std::nullopt, *beats});
      } else if (noise) {
        if (what != "x") return Fail("a noise seq plays x or r, not '" + std::string(what) + "'");
        steps.push_back({std::vector<double>{}, *beats});
      } else {
        std::vector<double> chord;
        // An empty part, as in "C4+", fails in Pitch, so a chord has at least one note. That
        // matters because the synthesizer takes an event without hz as a swept tone.
        for (auto note : Split(what, '+')) {
          auto hz = Pitch(note);
          if (!hz) return std::nullopt;
          chord.push_back(*hz);
        }
        steps.push_back({std::move(chord), *beats});
      }
    }
    return steps;
  }

  // Collects the key=value words first and reads them afterwards, so their order on the line is
  // free. A tone then becomes one event, a sequence one event per sounding step and repetition.
  std::optional<SoundLayer> Layer(std::string_view text, int line) {
    auto words = Words(text);
    if (words.empty()) return Fail("empty layer");
    const std::string_view kind = words[0];
    std::set<std::string_view> allowed = {"wave", "vol", "at", "a", "d", "s", "r", "lp", "duty"};
    if (kind == "tone") {
      allowed.insert({"hz", "dur"});
    } else if (kind == "notes") {
      allowed.insert({"bpm", "seq", "gate", "rep"});
    } else {
      return Fail("unknown layer '" + std::string(kind) + "' (tone, notes)");
    }
    std::map<std::string_view, std::string_view> values;
    for (size_t i = 1; i < words.size(); ++i) {
      size_t eq = words[i].find('=');
      if (eq == std::string_view::npos || eq == 0)
        return Fail("expected key=value, got '" + std::string(words[i]) + "'");
      auto key = words[i].substr(0, eq);
      if (!allowed.count(key)) return Fail("unknown key '" + std::string(key) + "' for " + std::string(kind));
      if (!values.emplace(key, words[i].substr(eq + 1)).second)
        return Fail("key '" + std::string(key) + "' given twice");
    }
    auto get = [&values](std::string_view key) -> std::optional<std::string_view> {
      auto it = values.find(key);
      if (it == values.end()) return std::nullopt;
      return it->second;
    };
    // Fills `out` when the key is present; false on a bad value.
    auto ranged = [&](std::string_view key, double min, double max, double& out) {
      auto text = get(key);
      // An absent key is no fault: `out` keeps its default, such as an envelope value from the
      // header or gate's 0.9.
      if (!text) return true;
      auto v = Ranged(*text, min, max, key);
      if (v) out = *v;
      return v.has_value();
    };

    SoundLayer layer;
    layer.line = line;
    double at = 0.0;
    if (auto w = get("wave")) {
      auto wave = WaveOf(*w);
      if (!wave) return std::nullopt;
      layer.wave = *wave;
    }
    if (!ranged("vol", 0.0, 1.0, layer.volume) || !ranged("at", 0.0, kMaxClipSeconds, at) ||
        !ranged("a", 0.0, kMaxClipSeconds, layer.envelope.attack) ||
        !ranged("d", 0.0, kMaxClipSeconds, layer.envelope.decay) || !ranged("s", 0.0, 1.0, layer.envelope.sustain) ||
        !ranged("r", 0.0, kMaxClipSeconds, layer.envelope.release)) {
      return std::nullopt;
    }
    if (auto lp = get("lp")) {
      auto sweep = Sweep(*lp, 20.0, kMaxHz, "lp");
      if (!sweep) return std::nullopt;
      layer.lowPass = *sweep;
    }
    if (get("duty") && layer.wave != Wave::Square) return Fail("duty is only for square waves");
    if (!ranged("duty", 0.05, 0.95, layer.duty)) return std::nullopt;

    if (kind == "tone") {
      SoundEvent event;
      event.start = at;
      // Without this check ranged would accept the missing key and leave a length of 0.
      if (!get("dur")) return Fail("missing dur");
      if (!ranged("dur", 0.001, kMaxClipSeconds, event.length)) return std::nullopt;
      // event.hz stays empty for a tone; that is the sign for the synthesizer to follow
      // layer.pitch over the layer.
      if (auto hz = get("hz")) {
        if (layer.wave == Wave::Noise) return Fail("a noise tone has no hz (shape it with lp)");
        auto sweep = Sweep(*hz, 20.0, kMaxHz, "hz");
        if (!sweep) return std::nullopt;
        layer.pitch = *sweep;
      } else if (layer.wave != Wave::Noise) {
        return Fail("missing hz");
      }
      layer.events.push_back(event);
      return layer;
    }

    double bpm = 0.0;
    double gate = 0.9;
    double rep = 1.0;
    // A missing bpm would stay 0 and be divided by below.
    if (!get("bpm")) return Fail("missing bpm");
    if (!get("seq")) return Fail("missing seq");
    if (!ranged("bpm", 20.0, 2400.0, bpm) || !ranged("gate", 0.05, 1.0, gate) || !ranged("rep", 1.0, 256.0, rep)) {
      return std::nullopt;
    }
    // rep goes through the shared double reader, and the cast in the loop would turn 2.5 into 2
    // repetitions.
    if (rep != std::floor(rep)) return Fail("rep " + Number(rep) + " is not a whole number");
    auto steps = Sequence(*get("seq"), layer.wave == Wave::Noise);
    if (!steps) return std::nullopt;
    const double beatSeconds = 60.0 / bpm;
    double t = at;
    for (int i = 0; i < static_cast<int>(rep); ++i) {
      for (const auto& step : *steps) {
        // At 120 bpm a beat is 0.5 s. With gate 0.9 and at 0, "C4:1,r:0.5,G4:2" sounds C4 from 0
        // for 0.45 s and G4 from 0.75 s for 0.9 s: t advances by the full step, rests included.
        if (step.chord) layer.events.push_back({t, step.beats * beatSeconds * gate, *step.chord});
        t += step.beats * beatSeconds;
      }
    }
    if (layer.events.empty()) return Fail("seq has only rests");
    return layer;
  }
};

}  // namespace

// Takes the first event as the earliest, which holds because Layer appends events with rising
// times; keep that order.
double SoundLayer::Start() const { return events.empty() ? 0.0 : events.front().start; }

double SoundLayer::End() const {
  double end = 0.0;
  for (const auto& e : events) end = std::max(end, e.start + e.length);
  return end;
}

SoundDescription SoundDescription::Parse(std::string_view text, const std::string& fileName) {
  SoundDescription result;
  std::set<std::string> names;
  int lineNumber = 0;
  auto fail = [&](const std::string& reason) {
    result.clips.clear();
    result.error = fileName + ":" + std::to_string(lineNumber) + ": " + reason;
    return result;
  };
  for (auto raw : Split(text, '\n')) {
    ++lineNumber;
    // A '\r' is not a blank to Words, so with CRLF endings it would stick to the last value and
    // spoil it, as in "dur=0.2\r".
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    auto line = StripComment(raw);
    if (Words(line).empty()) continue;
    LineParser parser;
    auto clip = parser.Clip(line, lineNumber);
    if (!clip) return fail(parser.error);
    if (!names.insert(clip->name).second) return fail("clip '" + clip->name + "' is described twice");
    result.clips.push_back(std::move(*clip));
  }
  if (result.clips.empty()) return fail("no clips described");
  return result;
}
