#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/jsd_utils.h"

// A saved data object with a change counter. Every counted change adds 1 to `version` and then calls
// the dirty listeners; the saving logic writes only after a counted change, and the cloud merge
// compares versions, so the exact counts matter.
//
// Dirty listeners are called synchronously inside the setter that counted the change, in the order
// they were added. A listener added during a notification is first called on the next change; one
// removed during a notification is not called again. The owner of a listener removes it (by its id)
// before it dies; nothing here checks a listener is still alive.
class UserDataBase {
 public:
  using Json = Nivra::Json;

  UserDataBase() = default;
  virtual ~UserDataBase() = default;
  // Records keep a pointer to their owner, so the data never moves.
  UserDataBase(const UserDataBase&) = delete;
  UserDataBase& operator=(const UserDataBase&) = delete;

  // ---- overridables, in their slot order ----
  // Fresh data; the base only sets version to 0.
  virtual void GenNew();
  // GenNew, then LoadFromFile(path).
  virtual void Init(const std::string& path);
  // Returns the id that RemoveDirtyListener takes.
  virtual int AddDirtyListener(std::function<void()> onDirty);
  virtual Json ToJSON() const;
  // False (and no change) when json is absent or not an object.
  virtual bool FromJSON(const Json* json);
  // ToJSON() to the scrambled file; true when it reached the disk. A refused write leaves the data in
  // memory and it is the caller's to keep it due (the saving logic keeps it dirty and retries).
  [[nodiscard]] virtual bool SaveToFile(const std::string& path);
  // FromJSON() of the file's tree. A missing file, or one that does not read (and has no readable
  // backup), leaves the data in memory as it is. A file whose load stopped early (a member missing
  // or of another kind) is no good copy: it goes aside as <path>.bad and a backup that loads whole
  // is used in its place; without one, the partial load stands.
  virtual void LoadFromFile(const std::string& path);

  // How the last LoadFromFile went, for the player to be told when it did not go well.
  enum class LoadOutcome {
    NoFile,              // nothing saved yet: fresh data
    Loaded,              // the file, whole
    RestoredFromBackup,  // the file was damaged or partly read; the backup was loaded whole
    PartlyRead,          // no whole copy: what could be read was loaded
    Unreadable,          // neither copy reads: fresh data (both copies set aside)
  };
  LoadOutcome LastLoadOutcome() const { return loadOutcome_; }

  void RemoveDirtyListener(int id);

  // Counts one change: version + 1, then every dirty listener.
  void MarkDirty();
  // version + 1 without notifying (staying at the largest value); returns the new value.
  std::int64_t IncreaseVersion();
  std::int64_t Version() const { return version; }

  // Masks the counters held masked in memory (coins, energy, level counters, combo).
  static int Mask(int plain);
  static int Unmask(int masked);

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, version);
  }

 protected:
  std::int64_t version = 0;
  // Set by FromJSON: its document did not load whole.
  bool loadStoppedEarly = false;

 private:
  struct Listener {
    int id;
    std::function<void()> onDirty;
  };
  std::vector<Listener> OnDataDirty;
  int nextListenerId_ = 1;
  int notifying_ = 0;
  LoadOutcome loadOutcome_ = LoadOutcome::NoFile;
};
