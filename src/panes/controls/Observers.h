#pragma once

// A list of callbacks told of a change, for the control models that
// several pane views watch at once (the player slots are shown by the graph
// and statistics panes). Main thread only.

#include <functional>
#include <map>

namespace tarnwick::panes {

class Observers {
 public:
  using Callback = std::function<void()>;
  // Adds a callback; the number removes it again.
  int add(Callback callback) {
    callbacks_[next_] = std::move(callback);
    return next_++;
  }
  void remove(int id) { callbacks_.erase(id); }
  void notify() const {
    // A copy: a callback may add or remove callbacks.
    const auto callbacks = callbacks_;
    for (const auto& [id, callback] : callbacks) callback();
  }

 private:
  std::map<int, Callback> callbacks_;
  int next_ = 1;
};

}  // namespace tarnwick::panes
