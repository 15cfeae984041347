/*
 * Passes each building call from a weak handle on to the SequenceNode behind it, and returns the
 * handle for chaining. A handle that is empty, expired or not a sequence makes the call do
 * nothing. The node's true or false answer is dropped here, so a refused step shows at most as a
 * warning in the log.
 */
#include "engine/tween/sequence.h"

#include "engine/tween/sequence_node.h"

namespace engine {

namespace {

// The static cast holds only while SequenceNode is the one type whose IsSequence() returns true; a
// new type that does so needs its own check.
std::shared_ptr<SequenceNode> AsSequence(const std::shared_ptr<TweenNode>& n) {
  if (!n || !n->IsSequence()) return nullptr;
  return std::static_pointer_cast<SequenceNode>(n);
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
  if (auto s = AsSequence(Lock())) s->Append(tween.Lock());
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (auto s = AsSequence(Lock())) s->Join(tween.Lock());
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
  if (auto s = AsSequence(Lock())) s->Insert(atSeconds, tween.Lock());
  return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
  if (auto s = AsSequence(Lock())) s->Prepend(tween.Lock());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto s = AsSequence(Lock())) s->AppendInterval(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto s = AsSequence(Lock())) s->PrependInterval(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(TweenNode::Callback callback) {
  if (auto s = AsSequence(Lock())) s->AppendCallback(std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenNode::Callback callback) {
  if (auto s = AsSequence(Lock())) s->InsertCallback(atSeconds, std::move(callback));
  return *this;
}

Sequence& Sequence::PrependCallback(TweenNode::Callback callback) {
  if (auto s = AsSequence(Lock())) s->PrependCallback(std::move(callback));
  return *this;
}

}  // namespace engine
