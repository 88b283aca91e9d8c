#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

namespace sky {

class World;
class GameObject;

/// Position, rotation and scale of an object relative to its parent; the world-space accessors walk
/// the parent chain. A written rotation is normalised before use.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 position() const;
  void setPosition(Vec3 world);
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);

  Quat rotation() const;
  void setRotation(Quat world);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q);

  /// Euler angles in degrees of the world rotation.
  Vec3 eulerAngles() const { return rotation().toEuler(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::fromEuler(degrees)); }
  /// The object's local up axis in world space.
  Vec3 up() const { return rotation().rotate({0, 1, 0}); }

  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  Vec3 lossyScale() const;

  /// Grows whenever this object's own transform is written (services detect direct moves).
  uint32_t version() const { return version_; }
  /// Grows whenever its rotation or scale is written: the writes that may turn or resize, not only shift.
  uint32_t formVersion() const { return formVersion_; }

 private:
  GameObject& owner_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  uint32_t version_ = 0;
  uint32_t formVersion_ = 0;
};

/// A scene object: name, tag, active flag, ordered children, transform and components.
class GameObject {
 public:
  GameObject(World& world, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  /// Renames; the world's name index follows.
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  /// Retags; the world's tag index follows.
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates this object and, through the hierarchy, its children.
  void setActive(bool active);

  GameObject* parent() const { return parent_; }
  /// Re-parents; with keepWorld the world position and rotation stay as they are.
  void setParent(GameObject* parent, bool keepWorld = false);
  size_t childCount() const { return children_.size(); }
  /// Child by index; nullptr when out of range.
  GameObject* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<GameObject*>& children() const { return children_; }
  /// Descendant by a path of names relative to this object ("Panel/Label").
  GameObject* findChild(std::string_view path) const;
  /// The chain of names from the root ("Canvas/Panel/Label").
  std::string path() const;

  /// Adds a component; its object owns it for the object's whole life. Components are never
  /// removed on their own (there is no remove), which is what keeps a Ref<T> to one sound.
  template <class T, class... Args>
  T& add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    if constexpr (std::is_base_of_v<Behaviour, T>) ref.template findHandlers<T>();
    attach(std::move(component));
    return ref;
  }
  /// First component of that class (or derived), or nullptr.
  template <class T>
  T* get() const {
    for (const auto& owned : components_) {
      Component* c = owned.get();
      if constexpr (std::is_final_v<T>) {
        // Nothing derives from it: the exact type decides, far cheaper than a cast that fails.
        if (typeid(*c) == typeid(T)) return static_cast<T*>(c);
      } else if (auto* t = dynamic_cast<T*>(c)) {
        return t;
      }
    }
    return nullptr;
  }
  /// Like get(), searching this object then its descendants depth first.
  template <class T>
  T* getInChildren() const {
    if (T* t = get<T>()) return t;
    for (auto* c : children_)
      if (T* t = c->getInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  World& world() const { return world_; }
  Engine& engine() const;
  ObjectRef ref() { return ObjectRef(this); }
  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }

  /// Survives scene loads.
  void keepAcrossLoads() { persistent_ = true; }
  bool persistent() const { return persistent_; }
  bool destroyRequested() const { return destroyRequested_; }
  /// Between the start of its destruction (on-removal handlers) and its end.
  bool dying() const { return dying_; }

 private:
  friend class World;
  friend class Transform;
  void attach(std::unique_ptr<Component> component);
  void refreshActive(bool parentActive);

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_{*this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool destroyRequested_ = false;
  bool dying_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
  uint64_t order_ = 0;     // grows with each append to a child list: siblings sort by it
  uint32_t tagSlot_ = 0;   // place in the world's tag index
  uint32_t nameSlot_ = 0;  // place in the world's name index
};

}  // namespace sky
