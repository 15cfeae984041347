#pragma once

#include <string>

#include "core/jsd_utils.h"

// One cash-out request, kept in the player data's transactionRecords under its id. It has no
// owner: the player data's operations count its changes.
class TransactionRecord {
 public:
  enum State { Processing = 0, Success = 1, Failed = 2 };

  int GetState() const { return state; }
  void SetState(int value) { state = value; }

  // Its position in the server's cash-out list, as decimal text.
  std::string id;
  std::string email;
  int cashCent = 0;
  Nivra::JSDUtils::DateTime timestamp = Nivra::JSDUtils::epochStart;
  int state = Processing;
  // 0 PayPal, 1 Amazon.
  int cashoutType = 0;
  std::string email4gift;

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, id);
    JSD(v, email);
    JSD(v, cashCent);
    JSD(v, timestamp);
    JSD(v, state);
    JSD(v, cashoutType);
    JSD(v, email4gift);
  }
};
