#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"

namespace sky {

// Small helpers the scene and template builders share.

/// A new object, active, as a root or under `parent`, at a local position.
GameObject& makeObject(Engine& engine, std::string name, GameObject* parent = nullptr, Vec3 local = {});
/// A sprite renderer with that sprite and drawing order.
SpriteRenderer& addSprite(Engine& engine, GameObject& object, std::string_view sprite, int order);
/// A box collider: solid, trigger or one-way.
enum class Box { Solid, Trigger, OneWay };
BoxCollider2D& addBox(GameObject& object, Vec2 size, Box kind, Vec2 offset = {});

}  // namespace sky
