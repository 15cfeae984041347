#pragma once

// Registers the templates of the word-link modes (Cross and Connect) with the resources.
class WordLinkScreens {
 public:
  static void Register();
};
