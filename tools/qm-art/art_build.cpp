/*
 * Turns a folder of SVG drawings into packed sprite pages, background pictures with thumbnails,
 * and the JSON that describes them. BuildArt first collects one Job per picture and checks names,
 * tables and sets against that list, then RunJobs renders on several threads, and only then are
 * the atlases packed and the files written. The vector of jobs is the shared state: sprites come
 * first and backgrounds after them, and later stages keep pointers into it. Problems gather in one
 * error list, which is tested between stages so that a late stage can rely on the earlier ones.
 */
#include "art_build.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "atlas_packer.h"
#include "contact_sheet.h"
#include "engine/storage.h"
#include "svg_source.h"

namespace qmart {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Pixels kept free between sprites and along the page edges: the first sprite sits at (2, 2), and
// if it is 10 wide its neighbour starts at x = 14.
constexpr int kPadding = 2;

// The slots of one theme's sprite set, in the order the game's data asset lists them.
const std::vector<std::string> kThemeSlots = {"answerBgSprite", "blockSprite",      "bg0Sprite", "bg1Sprite",
                                              "bg2Sprite",      "bg3Sprite",        "addSprite", "nextLevelBgSprite",
                                              "topBtnBgSprite", "bottomBtnBgSprite"};

// One picture to render: a sprite of an atlas or a background.
struct Job {
  std::string atlas;  // empty for a background
  std::string name;
  fs::path file;
  Recolour recolour;
  double scale = 1.0;
  // Stays empty when the source can't be read or drawn. For a background the surface inside is
  // released after encoding, while width and height remain.
  std::optional<Rendered> result;
  // Backgrounds only: encoded as soon as they are drawn, so that twenty full-screen pictures are
  // never held at once; the thumbnail stays for the contact sheet.
  std::string png;
  // The contact sheet's entries point at this surface, so the job must outlive the drawing of the
  // sheet.
  Surface thumb;
  std::string thumbPng;
};

std::optional<std::string> Slurp(const fs::path& p) { return engine::ReadFile(p, engine::ANY_FILE_SIZE); }

// Answers an empty list for a folder that doesn't exist. Directory order is unspecified, so the
// sort is what keeps the job order, and with it the packing and the messages, the same from run to
// run.
std::vector<fs::path> Listed(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<fs::path> Folders(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_directory()) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Empty cells in the middle are kept but one after a trailing tab is not: "a\t\tb" gives three
// cells, "a\tb\t" only two. Callers must check the size before they index.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, '\t')) cells.push_back(cell);
  return cells;
}

// The rows of every A/B group's copy of a table, as tab-separated cells.
std::vector<std::pair<fs::path, std::vector<std::string>>> TableRows(const fs::path& tablesDir,
                                                                     const std::string& table) {
  std::vector<std::pair<fs::path, std::vector<std::string>>> rows;
  for (const auto& group : Folders(tablesDir)) {
    const fs::path file = group / (table + ".txt");
    auto text = Slurp(file);
    if (!text) continue;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
      // Files with CRLF line ends would otherwise carry the '\r' in their last cell, and a
      // comparison such as cells[6] == "1" would fail.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) rows.emplace_back(file, SplitTabs(line));
    }
  }
  return rows;
}

// The recoloured variants of an atlas folder's drawings (variants.json), by source name:
// {"palettes": {"leaf": {"#from": "#to"}}, "sprites": {"block": {"block_t0": "sun", "block_t1": "leaf"}}}.
// A source listed there renders once per variant, under the variant's name, and not under its own.
std::map<std::string, std::vector<std::pair<std::string, Recolour>>> ReadVariants(const fs::path& file,
                                                                                  std::vector<std::string>* errors) {
  std::map<std::string, std::vector<std::pair<std::string, Recolour>>> out;
  auto text = Slurp(file);
  // The file is optional: without it the folder's drawings render under their own names.
  if (!text) return out;
  const auto j = ordered_json::parse(*text, nullptr, false);
  const std::string where = file.string();
  // Parsing was told not to throw, so broken text arrives as a value that is no object. That test
  // must come first, because value() throws on anything but an object. It also proves that both
  // keys exist, which operator[] on a const object requires.
  if (!j.is_object() || !j.value("palettes", ordered_json()).is_object() ||
      !j.value("sprites", ordered_json()).is_object()) {
    errors->push_back(where + ": needs {\"palettes\": {...}, \"sprites\": {...}}");
    return out;
  }
  std::map<std::string, Recolour> palettes;
  for (auto it = j["palettes"].begin(); it != j["palettes"].end(); ++it) {
    // Enters the palette before looking at its contents, so a malformed one is reported once and
    // not again as unknown by each sprite that uses it.
    palettes[it.key()];
    if (!it.value().is_object()) {
      errors->push_back(where + ": palette " + it.key() + " is not an object of colours");
      continue;
    }
    for (auto c = it.value().begin(); c != it.value().end(); ++c) {
      if (!c.value().is_string()) {
        errors->push_back(where + ": palette " + it.key() + " maps " + c.key() + " to a non-text value");
        continue;
      }
      palettes[it.key()][c.key()] = c.value().get<std::string>();
    }
  }
  for (auto it = j["sprites"].begin(); it != j["sprites"].end(); ++it) {
    if (!it.value().is_object()) {
      errors->push_back(where + ": sprites." + it.key() + " is not an object of sprite name -> palette");
      continue;
    }
    for (auto v = it.value().begin(); v != it.value().end(); ++v) {
      if (!v.value().is_string() || !palettes.count(v.value().get<std::string>())) {
        errors->push_back(where + ": sprite " + v.key() + " names an unknown palette " + v.value().dump());
        continue;
      }
      // Only a valid variant creates the entry, so a source with an empty object has none and
      // BuildArt renders it under its own name.
      out[it.key()].emplace_back(v.key(), palettes[v.value().get<std::string>()]);
    }
  }
  return out;
}

Surface Scaled(cairo_surface_t* source, int width, int height) {
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(out.get());
  // The scale has to be set before the source, because cairo ties a pattern to the user space in
  // effect when it is set. Each axis has its own factor, so a height rounded to whole pixels still
  // leaves no uncovered strip.
  cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(source),
              static_cast<double>(height) / cairo_image_surface_get_height(source));
  cairo_set_source_surface(cr, source, 0, 0);
  // Must follow the call above, which installs a new pattern with the default filter.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.get());
  return out;
}

// The calling thread works too, so threads = 4 starts three more, and 0 or less leaves the caller
// alone. The atomic counter hands out each index once, so a job is touched by a single thread and
// only the error list needs the mutex. The vector must not be resized meanwhile.
void RunJobs(std::vector<Job>& jobs, int threads, int thumbWidth, std::vector<std::string>* errors) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      Job& job = jobs[i];
      auto text = Slurp(job.file);
      std::string error;
      if (!text) {
        error = job.file.string() + ": unreadable";
      } else {
        job.result = RenderSvg(job.file.string(), *text, job.recolour, job.scale, &error);
      }
      if (job.result && job.atlas.empty()) {
        cairo_surface_t* full = job.result->surface.get();
        // Keeps the proportions: 1080 x 1920 at a thumbnail width of 240 gives 426.67, so 427. A
        // very wide picture could round to 0, hence the minimum of 1 below.
        const int th =
            static_cast<int>(std::lround(static_cast<double>(thumbWidth) * job.result->height / job.result->width));
        job.png = EncodePng(full);
        job.thumb = Scaled(full, thumbWidth, std::max(1, th));
        job.thumbPng = EncodePng(job.thumb.get());
        // Frees only the pixels. The result itself stays set, or the check below would count the
        // job as failed.
        job.result->surface.reset();
      }
      if (!job.result) {
        std::lock_guard lock(mutex);
        errors->push_back(error);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < std::max(1, threads); ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  // The same broken sources give the same report, whichever thread met them first.
  std::sort(errors->begin(), errors->end());
}

ordered_json SpriteRef(const std::string& atlas, const std::string& name) {
  return ordered_json{{"atlas", atlas}, {"name", name}};
}

}  // namespace

// The list must be empty on entry: the checks between stages look at the whole of it, so an old
// message would stop the build.
bool BuildArt(const BuildOptions& options, std::vector<std::string>* errors) {
  const fs::path& art = options.artDir;
  std::vector<Job> jobs;

  // ---- Sources ----
  for (const auto& folder : Folders(art / "sprites")) {
    const std::string atlas = folder.filename().string();
    auto variants = ReadVariants(folder / "variants.json", errors);
    // Every drawing found, so that a variants entry without a drawing can be reported after the
    // loop.
    std::set<std::string> sources;
    for (const auto& file : Listed(folder, ".svg")) {
      const std::string base = file.stem().string();
      sources.insert(base);
      auto v = variants.find(base);
      if (v == variants.end()) {
        jobs.push_back({atlas, base, file, {}, 1.0, {}, {}, {}, {}});
        continue;
      }
      for (const auto& [name, recolour] : v->second) jobs.push_back({atlas, name, file, recolour, 1.0, {}, {}, {}, {}});
    }
    for (const auto& [base, list] : variants) {
      if (!sources.count(base)) errors->push_back((folder / "variants.json").string() + ": no source " + base + ".svg");
    }
  }
  // Marks the border in jobs: indexes below it are sprites, the rest are backgrounds. The loops
  // below depend on it.
  const std::size_t spriteJobs = jobs.size();
  for (const auto& file : Listed(art / "backgrounds", ".svg")) {
    jobs.push_back({"", file.stem().string(), file, {}, options.backgroundScale, {}, {}, {}, {}});
  }

  // ---- Names: one sprite per name across every atlas, so an image can ask by name alone ----
  std::map<std::string, const Job*> spriteByName;
  // From here on pointers into jobs are kept, here and in the atlases, so nothing may be added to
  // the vector any more.
  for (std::size_t i = 0; i < spriteJobs; ++i) {
    auto [it, fresh] = spriteByName.emplace(jobs[i].name, &jobs[i]);
    if (!fresh) {
      errors->push_back(jobs[i].file.string() + ": duplicate sprite name " + jobs[i].name + " (also made by " +
                        it->second->file.string() + ")");
    }
  }

  // ---- Tables: every background and avatar the game can ask for has its art ----
  std::set<std::string> backgrounds;
  for (std::size_t i = spriteJobs; i < jobs.size(); ++i) backgrounds.insert(jobs[i].name);
  int themeCount = 0;
  std::set<std::string> missing;
  for (const auto& [file, cells] : TableRows(options.tablesDir, "background")) {
    if (cells.size() < 7) continue;
    const bool ota = cells[6] == "1";
    // Several groups may list the same background, and insert() lets only the first of those rows
    // report it.
    if (!ota && !backgrounds.count(cells[1]) && missing.insert(cells[1]).second) {
      errors->push_back(file.string() + ": background " + cells[1] + " has no source " +
                        (art / "backgrounds" / (cells[1] + ".svg")).string());
    }
    try {
      // Theme ids count from 0, so a highest id of 4 means five themes. A cell that is no number,
      // or too large a one, makes stoi throw.
      themeCount = std::max(themeCount, std::stoi(cells[5]) + 1);
    } catch (const std::exception&) {
      errors->push_back(file.string() + ": background " + cells[1] + " has no theme id");
    }
  }

  // ---- Sets ----
  const fs::path setsFile = art / "sets.json";
  ordered_json sets;
  std::map<std::string, ordered_json> setOutputs;
  // Left null when the file can't be read, so the test below covers a missing file and a broken
  // one alike.
  if (auto text = Slurp(setsFile)) sets = ordered_json::parse(*text, nullptr, false);
  if (!sets.is_object()) {
    errors->push_back(setsFile.string() + ": missing or not a JSON object");
  } else {
    // Finds a sprite by name and answers its atlas and name. A miss answers null and goes on, so
    // that one run lists all bad names; the null is never written, as the error stops the build
    // first.
    auto ref = [&](const ordered_json& name, const std::string& where) -> ordered_json {
      if (name.is_string()) {
        if (auto it = spriteByName.find(name.get<std::string>()); it != spriteByName.end()) {
          return SpriteRef(it->second->atlas, it->second->name);
        }
      }
      errors->push_back(setsFile.string() + ": " + where + " names no sprite: " + name.dump());
      return nullptr;
    };
    for (const std::string key : {"Avatars", "Stars"}) {
      ordered_json list = ordered_json::array();
      const auto names = sets.value(key, ordered_json());
      if (!names.is_array() || names.empty()) {
        errors->push_back(setsFile.string() + ": " + key + " must be a list of sprite names");
        continue;
      }
      for (const auto& n : names) list.push_back(ref(n, key));
      setOutputs[key] = ordered_json{{"sprites", list}};
    }
    // The entry exists only if Avatars was a list with something in it, so the loop below can walk
    // it.
    if (setOutputs.count("Avatars")) {
      std::set<std::string> avatars;
      for (const auto& n : sets["Avatars"]) {
        if (n.is_string()) avatars.insert(n.get<std::string>());
      }
      for (const auto& [file, cells] : TableRows(options.tablesDir, "avatar")) {
        // Adding the absent name to the set silences later rows that ask for the same avatar.
        if (cells.size() >= 2 && !avatars.count(cells[1]) && avatars.insert(cells[1]).second) {
          errors->push_back(file.string() + ": avatar " + cells[1] + " is not in the Avatars set of " +
                            setsFile.string());
        }
      }
    }
    const auto themes = sets.value("Themes", ordered_json());
    // At least one set is required even if the table has no rows. Sets beyond the ids in use are
    // allowed and exported too.
    if (!themes.is_array() || static_cast<int>(themes.size()) < std::max(themeCount, 1)) {
      errors->push_back(setsFile.string() + ": Themes must list a set for each of the " + std::to_string(themeCount) +
                        " theme ids of the background table");
    } else {
      ordered_json list = ordered_json::array();
      for (std::size_t t = 0; t < themes.size(); ++t) {
        ordered_json set = ordered_json::object();
        for (const auto& slot : kThemeSlots) {
          // A theme that is no object yields null for each slot, and so one message per slot,
          // where value() would throw.
          set[slot] = ref(themes[t].is_object() ? themes[t].value(slot, ordered_json()) : ordered_json(),
                          "Themes[" + std::to_string(t) + "]." + slot);
        }
        list.push_back(set);
      }
      setOutputs["Themes"] = ordered_json{{"themeAssets", list}};
    }
  }
  const fs::path styleFile = art / "style.json";
  auto styleText = Slurp(styleFile);
  if (!styleText || !ordered_json::parse(*styleText, nullptr, false).is_object()) {
    errors->push_back(styleFile.string() + ": missing or not a JSON object");
  }
  // Everything that can be checked without drawing has been, so mistakes in names or tables show
  // up before the slow rendering starts.
  if (!errors->empty()) return false;

  // ---- Rendering ----
  RunJobs(jobs, options.jobs, options.thumbWidth, errors);
  if (!errors->empty()) return false;

  // ---- Packing ----
  struct Atlas {
    std::vector<const Job*> sprites;
    PackedPage page;
  };
  std::map<std::string, Atlas> atlases;
  for (std::size_t i = 0; i < spriteJobs; ++i) atlases[jobs[i].atlas].sprites.push_back(&jobs[i]);
  for (auto& [name, atlas] : atlases) {
    std::vector<PackItem> items;
    // Every result is set here, because a failed job would have ended the build just above. The
    // page's rects come back in this same order, so rects[i] belongs to sprites[i] when the page
    // is drawn.
    for (const Job* j : atlas.sprites) items.push_back({j->name, j->result->width, j->result->height});
    std::string error;
    auto page = PackAtlas(items, options.maxAtlasSize, kPadding, &error);
    if (!page) {
      errors->push_back((art / "sprites" / name).string() + ": " + error);
      continue;
    }
    atlas.page = std::move(*page);
  }
  if (!errors->empty()) return false;

  // ---- Writing: the outputs of an earlier build go first, so a removed source leaves nothing ----
  const fs::path& out = options.assetsDir;
  // Runs only after all checks have passed, so a rejected build leaves the earlier outputs in
  // place. Anything else kept in these four folders is removed as well.
  std::error_code ec;
  for (const fs::path& dir :
       {out / "Sprites", out / "Backgrounds", out / "Textures" / "Thumbs", out / "Resources" / "Scriptables"}) {
    fs::remove_all(dir, ec);
  }
  auto write = [&](const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path(), ec);
    // Empty bytes count as a failure, which is how a contact sheet that couldn't be drawn gets
    // reported. The remaining files are still written.
    if (bytes.empty() || !engine::AtomicWriteFile(file, bytes, engine::FileAccess::Shared)) {
      errors->push_back(file.string() + ": could not be written");
    }
  };
  std::vector<SheetEntry> sheet;
  ordered_json index = ordered_json::object();
  for (const auto& [name, job] : spriteByName) index[name] = job->atlas;
  write(out / "Sprites" / "index.json", ordered_json{{"sprites", index}}.dump(1) + "\n");
  for (const auto& [name, atlas] : atlases) {
    Surface page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, atlas.page.width, atlas.page.height));
    cairo_t* cr = cairo_create(page.get());
    // Copies pixels with their alpha instead of blending them. The rectangle below matters for
    // this: painting without it would also clear the sprites already placed.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    ordered_json list = ordered_json::object();
    for (std::size_t i = 0; i < atlas.sprites.size(); ++i) {
      const Job& job = *atlas.sprites[i];
      const PackedRect& r = atlas.page.rects[i];
      // Puts the picture's origin at the rect's corner, so the fill copies it one to one.
      cairo_set_source_surface(cr, job.result->surface.get(), r.x, r.y);
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
      cairo_fill(cr);
      ordered_json entry{{"rect", {r.x, r.y, r.width, r.height}}};
      const Border& b = job.result->border;
      // The order is left, bottom, right, top, and the key is left out when all four are zero.
      if (!b.IsZero()) entry["border"] = {b.left, b.bottom, b.right, b.top};
      list[job.name] = entry;
      sheet.push_back({name + "/" + job.name, job.result->surface.get(), b});
    }
    cairo_destroy(cr);
    cairo_surface_flush(page.get());
    write(out / "Sprites" / (name + ".png"), EncodePng(page.get()));
    write(out / "Sprites" / (name + ".json"),
          ordered_json{{"texture", name + ".png"}, {"sprites", list}}.dump(1) + "\n");
  }
  for (std::size_t i = spriteJobs; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    write(out / "Backgrounds" / (job.name + ".png"), job.png);
    write(out / "Textures" / "Thumbs" / (job.name + ".png"), job.thumbPng);
    // The full picture was released after encoding, so the sheet shows the thumbnail.
    sheet.push_back({"Backgrounds/" + job.name, job.thumb.get(), {}});
  }
  for (const auto& [name, data] : setOutputs) write(out / "Resources" / "Scriptables" / name, data.dump(1) + "\n");
  write(out / "Sprites" / "style.json", *styleText);
  if (!options.contactSheet.empty()) {
    Surface contact = DrawContactSheet(sheet);
    write(options.contactSheet, contact ? EncodePng(contact.get()) : std::string());
  }
  // Only failed writes can be in the list by now, and in that case some outputs may already be on
  // disk.
  return errors->empty();
}

}  // namespace qmart
