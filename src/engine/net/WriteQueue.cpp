/*
 * Sends queued byte buffers over a socket one after another, all on its strand. Queue posts an
 * item to the strand, StartFront hands the front item to asio, and Finish pops it, starts the next
 * one and reports the result. A non-empty items_ means that a write is in flight, which is how
 * Queue knows whether it has to start one.
 */
#include "engine/net/WriteQueue.h"

#include <asio/bind_executor.hpp>
#include <asio/buffer.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

namespace engine {

std::shared_ptr<WriteQueue> WriteQueue::Create(std::shared_ptr<asio::ip::tcp::socket> socket, NetStrand strand) {
  return std::shared_ptr<WriteQueue>(new WriteQueue(std::move(socket), std::move(strand)));
}

void WriteQueue::Queue(std::vector<std::uint8_t> bytes, Done done) {
  asio::post(strand_, [self = shared_from_this(), item = Item{std::move(bytes), std::move(done)}]() mutable {
    if (self->broken_) {
      if (item.done) item.done(self->broken_, 0);
      return;
    }
    self->items_.push_back(std::move(item));
    if (self->items_.size() == 1) self->StartFront();
  });
}

void WriteQueue::StartFront() {
  // The buffer only points at the item's bytes, so the item must stay in the deque until Finish.
  // Pushing more items at the back does not move it.
  asio::async_write(*socket_, asio::buffer(items_.front().bytes),
                    asio::bind_executor(strand_, [self = shared_from_this()](std::error_code ec, std::size_t n) {
                      self->Finish(ec, n);
                    }));
}

void WriteQueue::Finish(std::error_code error, std::size_t written) {
  Item done = std::move(items_.front());
  items_.pop_front();
  if (error) {
    broken_ = error;
    std::deque<Item> rest;
    rest.swap(items_);
    if (done.done) done.done(error, written);
    for (Item& item : rest)
      if (item.done) item.done(error, 0);
    return;
  }
  if (!items_.empty()) StartFront();
  if (done.done) done.done(error, written);
}

}  // namespace engine
