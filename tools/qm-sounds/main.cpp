// qm-sounds: synthesizes the game's audio clips from their text description.
//   qm-sounds build <sounds.txt> <out-folder>   writes <out-folder>/<name>.wav for every clip
//   qm-sounds list <sounds.txt>                 prints "<name> <seconds>" per clip
// A bad description stops it before any file is written, with one "file:line: reason" line.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/storage.h"
#include "sound_description.h"
#include "sound_synth.h"

namespace {

int Usage() {
  std::cerr << "usage: qm-sounds build <sounds.txt> <out-folder> | qm-sounds list <sounds.txt>\n";
  // Exit code 2 marks a wrong command line; failures while working return 1.
  return 2;
}

std::string Seconds(size_t samples) {
  char text[32];
  // The cast keeps the fraction of a second; a count equal to kSoundSampleRate prints as 1.000000.
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(samples) / kSoundSampleRate);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const std::string descriptionFile = argv[2];
  // argc includes the program's own name, so build takes two arguments after the command and list
  // takes one.
  if (!((command == "build" && argc == 4) || (command == "list" && argc == 3))) return Usage();

  auto text = engine::ReadFile(descriptionFile, engine::ANY_FILE_SIZE);
  if (!text) {
    std::cerr << descriptionFile << ": cannot be read\n";
    return 1;
  }
  SoundDescription description = SoundDescription::Parse(*text, descriptionFile);
  if (!description.ok()) {
    std::cerr << description.error << "\n";
    return 1;
  }

  if (command == "list") {
    for (const auto& clip : description.clips) {
      // The length comes from SampleCount without rendering, so a clip too loud to build is still
      // listed.
      std::cout << clip.name << " " << Seconds(SoundSynth::SampleCount(clip.length)) << "\n";
    }
    return 0;
  }

  // Every clip is rendered and encoded in memory first, so one that peaks too high stops the run
  // before the folder or a file is made.
  std::vector<std::string> files;
  size_t totalSamples = 0;
  for (const auto& clip : description.clips) {
    std::vector<std::int16_t> samples;
    double peak = 0.0;
    if (!SoundSynth::Render(clip, samples, &peak)) {
      char level[32];
      std::snprintf(level, sizeof level, "%.2f", peak);
      std::cerr << descriptionFile << ":" << clip.line << ": " << clip.name << " peaks at " << level
                << " of full scale; lower its volumes\n";
      return 1;
    }
    // Counted in samples before encoding, which is the unit Seconds expects.
    totalSamples += samples.size();
    files.push_back(SoundSynth::EncodeWav(samples));
  }

  const std::filesystem::path outFolder = argv[3];
  std::error_code ec;
  // With an error_code the call reports failure through ec instead of throwing, and a folder that
  // already exists is no error.
  std::filesystem::create_directories(outFolder, ec);
  if (ec) {
    std::cerr << outFolder.string() << ": cannot create the folder: " << ec.message() << "\n";
    return 1;
  }
  // files[i] belongs to clips[i], because the loop above adds exactly one file per clip or leaves
  // the program.
  for (size_t i = 0; i < files.size(); ++i) {
    const auto path = outFolder / (description.clips[i].name + ".wav");
    std::string error;
    // A failed write ends the run, and the clips written before it stay in the folder.
    if (!engine::AtomicWriteFile(path, files[i], engine::FileAccess::Shared, &error)) {
      std::cerr << path.string() << ": " << error << "\n";
      return 1;
    }
  }
  std::cout << "qm-sounds: " << files.size() << " clips, " << Seconds(totalSamples) << " s of audio in "
            << outFolder.string() << "\n";
  return 0;
}
