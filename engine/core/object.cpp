/*
 * Turns handles into objects, works out world transforms from the parent chain, and changes the
 * object tree along with its active state. A transform stores only local values: world reads
 * recurse up through the parents, and world writes are converted to local ones and go through the
 * local setters, which advance the version counters. Switching an object and re-parenting it both
 * end in refreshActive, which carries the effective active state down to the children. Name, tag,
 * hierarchy and component changes are reported to the world.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace sky {

// ---- handles ----

ObjectRef::ObjectRef(GameObject* object) {
  // A null object leaves world_ null and gen_ 0, so get() yields nullptr without asking a world.
  if (!object) return;
  world_ = &object->world();
  index_ = object->index();
  gen_ = object->generation();
}

GameObject* ObjectRef::get() const { return world_ ? world_->resolve(index_, gen_) : nullptr; }

// ---- transform ----

Vec3 Transform::position() const {
  const GameObject* p = owner_.parent();
  if (!p) return localPosition_;
  const Transform& pt = p->transform();
  const Vec3 s = pt.lossyScale();
  const Vec3 scaled{localPosition_.x * s.x, localPosition_.y * s.y, localPosition_.z * s.z};
  return pt.position() + pt.rotation().rotate(scaled);
}

void Transform::setPosition(Vec3 world) {
  const GameObject* p = owner_.parent();
  if (!p) return setLocalPosition(world);
  const Transform& pt = p->transform();
  // Undoes position() in reverse order: subtract, unrotate, divide by scale. With an unrotated
  // parent at x = 10 and scale 2, world x = 14 gives local x = 2.
  Vec3 local = pt.rotation().inverse().rotate(world - pt.position());
  const Vec3 s = pt.lossyScale();
  // An axis scaled to 0 keeps its undivided value; an infinite or NaN quotient would make
  // setLocalPosition drop the whole write.
  auto div = [](float a, float b) { return b != 0 ? a / b : a; };
  setLocalPosition({div(local.x, s.x), div(local.y, s.y), div(local.z, s.z)});
}

void Transform::setLocalPosition(Vec3 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;  // keep the last sane place
  localPosition_ = p;
  ++version_;
}

Quat Transform::rotation() const {
  const GameObject* p = owner_.parent();
  return p ? (p->transform().rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quat world) {
  const GameObject* p = owner_.parent();
  world = world.normalized();
  setLocalRotation(p ? p->transform().rotation().inverse() * world : world);
}

void Transform::setLocalRotation(Quat q) {
  localRotation_ = q.normalized();
  ++version_;
  ++formVersion_;
}

void Transform::setLocalScale(Vec3 s) {
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) return;
  localScale_ = s;
  ++version_;
  ++formVersion_;
}

// Multiplies axis by axis and ignores rotation, so it is only approximate when a rotated child
// sits under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  const GameObject* p = owner_.parent();
  if (!p) return localScale_;
  const Vec3 ps = p->transform().lossyScale();
  return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

// ---- object ----

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

Engine& GameObject::engine() const { return world_.engine(); }

void GameObject::setName(std::string name) {
  if (name == name_) return;
  world_.renamed(*this, std::move(name));
}

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  world_.retagged(*this, std::move(tag));
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_.changed();
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // The flag is already stored here, so code run by this call sees the new state.
  world_.activeChanged(*this);
  // Handlers run above may add, move or switch children and even this object: walk by index with
  // the state as it is now, and again until a pass changes nothing (a moved child shifts the rest).
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < children_.size(); ++i) {
      GameObject* c = children_[i];
      if (c->activeInHierarchy_ == (activeInHierarchy_ && c->activeSelf_)) continue;
      c->refreshActive(activeInHierarchy_);
      changed = true;
    }
  }
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a loop
  // The world pose must be read before parent_ changes, because both getters go through the
  // parent.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  auto& from = parent_ ? parent_->children_ : world_.roots_;
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = parent;
  (parent_ ? parent_->children_ : world_.roots_).push_back(this);
  world_.changed();
  order_ = world_.nextOrder();
  // Only position and rotation are restored; the local scale is untouched, so the world scale may
  // change with the new parent.
  if (keepWorld) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
  }
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Takes the first child of each name and never backtracks: with two children named "Panel",
// "Panel/Label" searches only the first. An empty path returns this object.
GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto* c : at->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    at = next;
    // Without the npos test, slash + 1 would wrap to 0 and the last name would be looked up again
    // one level down.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void GameObject::attach(std::unique_ptr<Component> component) {
  // The owner is set before the world is told, so the component can already reach its object.
  component->object_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  world_.componentAdded(ref);
}

// ---- component ----

Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before attach there is no object, hence no world to notify.
  if (object_) object_->world().changed();
  onActiveChanged();
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

void Component::reportNotSet(const char* field, std::vector<std::string>& errors) const {
  errors.push_back(object_->path() + ": " + typeName() + "." + field + " is not set");
}

}  // namespace sky
