#include "game/platforms/fire_platform.h"

#include "engine/physics/contact.h"
#include "engine/render/sprite_renderer.h"
#include "game/common/sounds.h"

namespace sky {

// The landing test of the bounce rule, and nothing else: no body is needed, no tag is tested.
void firePlatform::onContact(const Contact2D& contact) {
  if (contact.relativeVelocity.y > 0) return;
  sounds::play(*this, sounds::kFireCaught);
  startSequence(FadeOut1(kBurnSeconds));
  startSequence(FadeOut2(kBurnSeconds));
  startSequence(FadeOut3(kBurnSeconds));
  destroy(ObjectRef(gameObject()), kBurnSeconds);
}

Sequence firePlatform::FadeOut1(float duration) { return fade(0, duration); }
Sequence firePlatform::FadeOut2(float duration) { return fade(1, duration); }
Sequence firePlatform::FadeOut3(float duration) { return fade(2, duration); }

// Alpha goes by the frame, the elapsed time by the scaled clock: frozen, the fade still darkens.
Sequence firePlatform::fade(size_t child, float duration) {
  float elapsed = 0;
  while (elapsed < duration) {
    GameObject* c = gameObject().child(child);
    if (SpriteRenderer* r = c ? c->get<SpriteRenderer>() : nullptr) r->color.a -= 0.01f;
    elapsed += time().frameDelta;
    co_await nextFrame();
  }
}

}  // namespace sky
