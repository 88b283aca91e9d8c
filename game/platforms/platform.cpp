/*
 * Bounces landing bodies off three kinds of platform, using landingBody to reject a contact and
 * bounce to launch the body. The falling and spring kinds also start a 0.3 s sequence whose end
 * changes state: one sets the flag onFrame waits for, the other resets an animator parameter.
 */
#include "game/platforms/platform.h"

#include "game/common/tags.h"
#include "game/platforms/bounce.h"

namespace sky {

namespace {
// Gives an empty reference when no object has the tag; callers test it before playing.
Ref<AudioSource> soundTagged(Behaviour& self, const char* tag) {
  GameObject* o = self.engine().world().findWithTag(tag);
  return o ? Ref<AudioSource>(o->get<AudioSource>()) : Ref<AudioSource>();
}
}  // namespace

// ---- Platform ----

void Platform::onStart() { audio_jump = soundTagged(*this, tags::kJumpSound); }

void Platform::onContact(const Contact2D& contact) {
  Rigidbody2D* body = landingBody(contact);
  if (!body) return;
  bounce(*body, jumpForce);
  if (AudioSource* s = audio_jump.get()) s->play();
}

// ---- FallPlatform ----

void FallPlatform::onContact(const Contact2D& contact) {
  Rigidbody2D* body = landingBody(contact);
  if (!body) return;
  startSequence(activateAfter(0.3));
  bounce(*body, jumpForce);
}

void FallPlatform::onFrame() {
  if (!activate) return;
  const Vec3 p = gameObject().transform().position();
  // Sinks 3 units per second: a 0.02 s frame lowers y by 0.06.
  gameObject().transform().setPosition({p.x, p.y - 3.0f * deltaTime(), 1.0f});
}

// Landing again starts another wait, which changes nothing more, as activate is only ever set to
// true here.
Sequence FallPlatform::activateAfter(double seconds) {
  co_await wait(seconds);
  activate = true;
}

// ---- JumpTable ----

void JumpTable::onStart() {
  m_Animator = gameObject().get<Animator>();
  audio_jumper = soundTagged(*this, tags::kJumperSound);
}

void JumpTable::onContact(const Contact2D& contact) {
  Rigidbody2D* body = landingBody(contact);
  if (!body) return;
  if (Animator* a = m_Animator.get()) a->setBool(params::kActivateJumper, true);
  startSequence(releaseAfter(0.3));
  bounce(*body, jumpForce);
  if (AudioSource* s = audio_jumper.get()) s->play();
}

Sequence JumpTable::releaseAfter(double seconds) {
  co_await wait(seconds);
  if (Animator* a = m_Animator.get()) a->setBool(params::kActivateJumper, false);
}

}  // namespace sky
