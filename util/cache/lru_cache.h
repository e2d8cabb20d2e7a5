// Least-recently-used maps of a fixed capacity from a key to a shared pointer
// of a value.
//
// LRUCache serves one thread at a time; ThreadSafeLRUCache takes its mutex for
// the whole of every call, takes no other lock while holding it, and so may be
// called with locks of the caller's own held. The cache holds one reference to
// each value: a value evicted or cleared while a reader holds it stays valid
// for that reader.
#ifndef UTIL_CACHE_LRU_CACHE_H_
#define UTIL_CACHE_LRU_CACHE_H_

#include <list>
#include <unordered_map>
#include <utility>

#include "base/basictypes.h"
#include "base/mutex.h"
#include "base/scoped_ptr.h"
#include "base/shared_ptr.h"

namespace cache {

namespace internal {
// The check of LRUCache::RemoveValue: a fatal "Check failed: iter !=
// index_.end(). " record unless `found`; returns `found` (a fatal check can
// return when the host has changed the logging settings).
bool CheckEntryFound(bool found);
}  // namespace internal

template <typename TypeKey, typename TypeValue>
class LRUCache {
 public:
  typedef base::shared_ptr<TypeValue> ValuePtr;
  typedef std::list<std::pair<TypeKey, ValuePtr> > List;
  typedef std::unordered_map<TypeKey, typename List::iterator> Map;

  // An empty cache that keeps at most `max_size` entries.
  explicit LRUCache(uint32 max_size) : max_size_(max_size) {}
  ~LRUCache() { Clear(); }

  // The cached pointer, which becomes the most recently used entry; an empty
  // pointer when `key` is absent.
  ValuePtr Get(const TypeKey& key) {
    typename Map::iterator iter = index_.find(key);
    if (iter == index_.end()) return ValuePtr();
    value_list_.splice(value_list_.begin(), value_list_, iter->second);
    return iter->second->second;
  }

  // Inserts or replaces the entry of `key` as the most recent one, then evicts
  // the least recently used entry when the cache holds more than its capacity.
  // Putting the very object already cached under `key` changes nothing. A Put
  // that evicts or replaces reuses the departing entry's storage: it
  // allocates nothing.
  void Put(const TypeKey& key, ValuePtr value) { Put(key, value, NULL); }

  // As Put(key, value). The entry that leaves the cache, if any (the one
  // evicted, or the one whose value `value` replaced; at most one per Put),
  // is handed to *departed (when not null; pass an empty one, as its value
  // is dropped here) instead of being dropped, so that the caller may let it
  // go after releasing a lock of its own. Returns whether an entry left;
  // *departed is unchanged otherwise.
  bool Put(const TypeKey& key, ValuePtr value, std::pair<TypeKey, ValuePtr>* departed) {
    typename List::iterator node;
    typename Map::iterator iter = index_.find(key);
    if (iter != index_.end()) {
      if (value.get() != NULL && value.get() == iter->second->second.get()) return false;
      node = iter->second;
    } else if (index_.size() < max_size_) {
      value_list_.push_front(std::make_pair(key, ValuePtr()));
      value_list_.front().second.swap(value);
      index_[key] = value_list_.begin();
      return false;
    } else if (value_list_.empty()) {
      // Capacity 0: the new entry is at once the least recent one.
      if (departed != NULL) {
        departed->first = key;
        departed->second.swap(value);
      }
      return true;
    } else {
      // The least recent entry makes room: its list node and its index node
      // take the new entry.
      node = --value_list_.end();
      typename Map::node_type index_node = index_.extract(node->first);
      index_node.key() = key;
      index_.insert(std::move(index_node));
    }
    value_list_.splice(value_list_.begin(), value_list_, node);
    if (departed != NULL) departed->first = node->first;
    node->first = key;
    node->second.swap(value);
    if (departed != NULL) departed->second.swap(value);
    return true;
  }

  // Takes ownership of `value`.
  void Put(const TypeKey& key, TypeValue* value) { Put(key, ValuePtr(value)); }

  // Removes the entry of `key`, which must be present.
  void RemoveValue(const TypeKey& key) {
    typename Map::iterator iter = index_.find(key);
    if (!internal::CheckEntryFound(iter != index_.end())) return;
    value_list_.erase(iter->second);
    index_.erase(iter);
  }

  void Clear() {
    index_.clear();
    value_list_.clear();
  }

  uint32 Size() const { return static_cast<uint32>(index_.size()); }

  // The entries, most recently used first.
  typename List::iterator begin() { return value_list_.begin(); }
  typename List::iterator end() { return value_list_.end(); }

 private:
  List value_list_;
  Map index_;
  uint32 max_size_;

  DISALLOW_COPY_AND_ASSIGN(LRUCache);
};

template <typename TypeKey, typename TypeValue>
class ThreadSafeLRUCache {
 public:
  typedef base::shared_ptr<TypeValue> ValuePtr;

  explicit ThreadSafeLRUCache(uint32 max_size) {
    base::MutexLock lock(&mu_);
    cache_.reset(new LRUCache<TypeKey, TypeValue>(max_size));
  }

  ~ThreadSafeLRUCache() {
    base::MutexLock lock(&mu_);
    cache_->Clear();
  }

  // Sets *value to the cached pointer (empty when absent); true when found.
  bool Get(const TypeKey& key, ValuePtr* value) {
    base::MutexLock lock(&mu_);
    *value = cache_->Get(key);
    return value->get() != NULL;
  }

  void Put(const TypeKey& key, ValuePtr value) {
    // The entry the Put evicts or replaces is dropped after the mutex is
    // released: destroying its value then does not lengthen the time the
    // mutex is held.
    std::pair<TypeKey, ValuePtr> departed;
    base::MutexLock lock(&mu_);
    cache_->Put(key, value, &departed);
  }

  // Takes ownership of `value`.
  void Put(const TypeKey& key, TypeValue* value) { Put(key, ValuePtr(value)); }

  void Clear() {
    base::MutexLock lock(&mu_);
    cache_->Clear();
  }

  uint32 Size() {
    base::MutexLock lock(&mu_);
    return cache_->Size();
  }

 private:
  scoped_ptr<LRUCache<TypeKey, TypeValue> > cache_;
  base::Mutex mu_;

  DISALLOW_COPY_AND_ASSIGN(ThreadSafeLRUCache);
};

}  // namespace cache

#endif  // UTIL_CACHE_LRU_CACHE_H_
