#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

// A first-in first-out queue on one ring of slots that doubles when full and keeps its room: a
// queue filled and drained at a steady pace allocates nothing once it has reached its longest.
// A popped slot is reset to a fresh value, so it keeps nothing its record held.
template <class T>
class RingQueue {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const RingQueue* queue, std::size_t index) : queue_(queue), index_(index) {}
    reference operator*() const { return queue_->at(index_); }
    pointer operator->() const { return &queue_->at(index_); }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++index_;
      return was;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const RingQueue* queue_ = nullptr;
    std::size_t index_ = 0;
  };

  RingQueue() = default;
  RingQueue(std::initializer_list<T> items) { assign(items); }
  RingQueue& operator=(std::initializer_list<T> items) {
    assign(items);
    return *this;
  }

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The i-th record from the front.
  const T& at(std::size_t i) const { return slots_[Slot(i)]; }
  T& front() { return slots_[head_]; }
  const T& front() const { return slots_[head_]; }
  T& back() { return slots_[Slot(count_ - 1)]; }
  const T& back() const { return slots_[Slot(count_ - 1)]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, count_); }

  void push_back(T item) {
    if (count_ == slots_.size()) Grow();
    slots_[Slot(count_)] = std::move(item);
    ++count_;
  }
  void pop_front() {
    slots_[head_] = T();
    head_ = Slot(1);
    --count_;
  }
  void clear() {
    while (count_ > 0) pop_front();
    head_ = 0;
  }

 private:
  static constexpr std::size_t kFirstRoom = 8;

  void assign(std::initializer_list<T> items) {
    clear();
    for (const T& item : items) push_back(item);
  }
  // The room is a power of two, so a slot is the masked sum.
  std::size_t Slot(std::size_t i) const { return (head_ + i) & (slots_.size() - 1); }
  void Grow() {
    std::vector<T> room(slots_.empty() ? kFirstRoom : slots_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) room[i] = std::move(slots_[Slot(i)]);
    slots_ = std::move(room);
    head_ = 0;
  }

  std::vector<T> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};
