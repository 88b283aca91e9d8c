/*
 * Creates world objects and gives them sprites and box colliders, returning references so that
 * callers can go on setting up what they got.
 */
#include "content/build.h"

#include "content/art.h"

namespace sky {

GameObject& makeObject(Engine& engine, std::string name, GameObject* parent, Vec3 local) {
  GameObject& o = engine.world().create(std::move(name), parent);
  o.transform().setLocalPosition(local);
  return o;
}

SpriteRenderer& addSprite(Engine& engine, GameObject& object, std::string_view sprite, int order) {
  auto& r = object.add<SpriteRenderer>();
  r.sprite = spriteNamed(engine, sprite);
  r.sortingOrder = order;
  return r;
}

BoxCollider2D& addBox(GameObject& object, Vec2 size, Box kind, Vec2 offset) {
  auto& box = object.add<BoxCollider2D>(size);
  box.setOffset(offset);
  // Solid is the kind that sets neither flag; Trigger and OneWay each set just their own.
  box.setTrigger(kind == Box::Trigger);
  box.setOneWay(kind == Box::OneWay);
  return box;
}

}  // namespace sky
