#pragma once

class BGManager;
class SnapshotCamera;
class TransitionEffect;

// Puts the background's transition parts on the scene beside the background manager's roots: the
// snapshot camera (layer "Snapshot" only) and the transition effect (a colour plate and the two
// snapshot pictures, drawn above the background), and keeps the display camera's visible width on
// wide screens. Idempotent; answers the manager.
class BackgroundStage {
 public:
  static BGManager* Build();
  static SnapshotCamera* Snapshot();
  static TransitionEffect* Effect();

  static constexpr int PLATE_ORDER = 100;
};
