/*
 * Measures this object's sprite and makes the copy on start, then each frame places the copy from
 * the reference's x before testing for a wrap, so a moved origin shows one frame later.
 */
#include "game/levelgen/background_init.h"

#include "engine/render/sprite_renderer.h"

namespace sky {

void BackgroundInit::check(std::vector<std::string>& errors) const {
  const std::string at = gameObject().path() + ": BackgroundInit.";
  if (!back_g_.object) errors.push_back(at + "back_g_ names no object");
  if (!back_g_.copy) errors.push_back(at + "back_g_ has nothing to copy it with");
  if (!gameObject().get<SpriteRenderer>())
    errors.push_back(at + "lenght_ needs a SpriteRenderer on the object");
}

void BackgroundInit::onStart() {
  startpos_ = 0;
  const SpriteRenderer* sprite = gameObject().get<SpriteRenderer>();
  // A width of 0 leaves the origin at 0 for good.
  lenght_ = sprite ? sprite->bounds().size().x : 0;
  if (!back_g_.copy) return;
  background_array_[0] = instantiate(back_g_.copy, kCopyAt);
  if (GameObject* copy = background_array_[0].get()) copy->setActive(true);
}

void BackgroundInit::onFrame() {
  const GameObject* reference = back_g_.object.get();
  if (!reference) return;
  const float x = reference->transform().position().x;
  if (GameObject* copy = background_array_[0].get()) {
    Transform& t = copy->transform();
    const Vec3 at = t.position();
    t.setPosition({x * parallax + startpos_, at.y, at.z});
  }
  // Less startpos_, this is the reference's lead over the copy: with parallax 0.5 and width 10, x
  // = 21 gives 10.5, so the origin becomes 10 and the copy goes from 10.5 to 20.5.
  const float travelled = x * (1 - parallax);
  if (travelled > startpos_ + lenght_)
    startpos_ += lenght_;
  else if (travelled < startpos_ - lenght_)
    startpos_ -= lenght_;
}

}  // namespace sky
