#pragma once
#include <cstdint>

namespace sky {

class World;
class GameObject;

/// A handle to a scene object: an index and a generation. It resolves to nothing once the object is
/// destroyed, so no raw pointer to a scene object has to outlive a handler call.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* object);                         // NOLINT: a null pointer gives an empty handle
  ObjectRef(GameObject& object) : ObjectRef(&object) {}  // NOLINT

  /// The object, or nullptr when empty or destroyed.
  GameObject* get() const;
  GameObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const {
    return world_ == o.world_ && index_ == o.index_ && gen_ == o.gen_;
  }
  bool empty() const { return gen_ == 0; }
  uint32_t index() const { return index_; }

 private:
  World* world_ = nullptr;
  uint32_t index_ = 0;
  uint32_t gen_ = 0;  // 0 never names a live object
};

/// A handle to a component of a scene object. Components live exactly as long as their object:
/// the object model has no way to remove one (disable it instead), so the object's handle alone
/// decides whether the cached pointer is still good. Keep it that way: a removal would make every
/// Ref to the removed component dangle.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component);                      // NOLINT: null gives an empty handle
  Ref(T& component) : Ref(&component) {}  // NOLINT
  template <class U>
  Ref(const Ref<U>& other) : object_(other.object()), ptr_(other.get()) {}  // NOLINT: upcast

  T* get() const { return object_.get() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  const ObjectRef& object() const { return object_; }

 private:
  ObjectRef object_;
  T* ptr_ = nullptr;
};

}  // namespace sky
