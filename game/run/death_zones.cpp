#include "game/run/death_zones.h"

#include "engine/physics/collider.h"
#include "game/common/tags.h"

namespace sky {

namespace {

// Both kinds of death zone take the same references on start.
template <class Zone>
void linkPlayer(Zone& zone) {
  World& world = zone.engine().world();
  zone.player = ObjectRef(world.findWithTag(tags::kPlayer));
  zone.death_panel = ObjectRef(world.findWithTag(tags::kDeathPanel));
  zone.m_Animator = Ref<Animator>();
  zone.player_controller = Ref<Player>();
  if (GameObject* p = zone.player.get()) {
    zone.m_Animator = p->get<Animator>();
    zone.player_controller = p->get<Player>();
  }
}

// Marks the player dead and starts its hit animation.
void kill(Ref<Animator>& animator, Ref<Player>& controller) {
  if (Animator* a = animator.get()) a->setEnabled(true);
  if (Player* p = controller.get()) p->deadth = true;
  if (Animator* a = animator.get()) a->setBool(params::kPlayerHit, true);
}

}  // namespace

// ---- DeathZone ----

void DeathZone::describe(Describer& d) {
  d.field("m_Animator", m_Animator);
  d.field("player_controller", player_controller);
  d.field("player", player);
  d.field("is_collision", is_collision);
  d.field("death_panel", death_panel);
  d.field("audio_dead", audio_dead);
}

void DeathZone::onStart() { linkPlayer(*this); }

void DeathZone::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(tags::kDeathPlayerZone)) return;
  Player* p = player_controller.get();
  if (!p || p->noDamage) return;
  kill(m_Animator, player_controller);
  is_collision = true;
}

// ---- PlayerDeath ----

void PlayerDeath::describe(Describer& d) {
  d.field("camera", camera);
  d.field("m_Animator", m_Animator);
  d.field("player_controller", player_controller);
  d.field("player", player);
  d.field("is_collision", is_collision);
  d.field("death_panel", death_panel);
  d.field("audio_dead", audio_dead);
  d.field("counter", counter);
}

void PlayerDeath::onStart() { linkPlayer(*this); }

void PlayerDeath::onFrame() {
  counter += deltaTime();
  if (counter <= 1) return;
  if (GameObject* cam = camera.get()) {
    const Vec3 c = cam->transform().position();
    gameObject().transform().setPosition({c.x, c.y - kBelowCamera, 0});
  }
  counter = 0;
}

void PlayerDeath::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(tags::kDeathPlayerZone)) return;
  kill(m_Animator, player_controller);
  is_collision = true;
}

// ---- DeathPlatformZone ----

void DeathPlatformZone::describe(Describer& d) {
  d.field("next_wall", next_wall);
  d.field("next_left_wall", next_left_wall);
}

void DeathPlatformZone::onTriggerEnter(Collider2D& other) {
  GameObject& entering = other.gameObject();
  auto moveTo = [&](const ObjectRef& marker) {
    if (GameObject* m = marker.get()) {
      const Vec3 p = m->transform().position();
      entering.transform().setPosition({p.x, p.y, 0});
    }
  };
  if (entering.compareTag(tags::kLeftWall))
    moveTo(next_left_wall);
  else if (entering.compareTag(tags::kWall))
    moveTo(next_wall);
  else if (entering.compareTag(tags::kPlayer) || entering.compareTag(tags::kDeathPlayerZone))
    return;
  else
    destroy(ObjectRef(entering));
}

}  // namespace sky
