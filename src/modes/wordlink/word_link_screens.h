#pragma once

// The word-link modes' (Cross and Connect) one registration: their levels and records as the sources of
// the modes, and the templates of their screens.
class WordLinkScreens {
 public:
  static void Register();
};
