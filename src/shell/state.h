#pragma once
// Application state: values registered once and looked up by their type.

#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "shell/fatal.h"

namespace zorvane::shell {

class StateRegistry {
 public:
  // Registers a value. A second registration of the same type is fatal.
  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)), std::move(value));
    (void)it;
    if (!inserted) fatal("application state already registered: " + type_name<T>());
  }

  // The registered value, or nullptr.
  template <class T>
  T* try_get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The registered value. Using a type that was never registered is fatal,
  // with a message naming the type's full name.
  template <class T>
  T& get() const {
    if (T* value = try_get<T>()) return *value;
    fatal("application state not registered: " + type_name<T>());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace zorvane::shell
