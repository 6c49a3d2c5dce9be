// SharedMutex: the reader-writer lock of the engine and of the set-up
// reader, used as std::shared_mutex is, with std::shared_lock and
// std::unique_lock.
//
//   SharedMutex mutex;
//   { std::shared_lock<SharedMutex> reading(mutex); /* many readers */ }
//   { std::unique_lock<SharedMutex> writing(mutex); /* one writer */ }
//
// Under MinGW, libstdc++'s std::shared_mutex is a pthread_rwlock_t set up
// with PTHREAD_RWLOCK_INITIALIZER, and its destructor does nothing, as that
// initialiser needs no destroy elsewhere. The thread library (winpthread)
// allocates the lock's state on first use, though: the lock, two mutexes, a
// condition and the system's records of their critical sections, 276 bytes
// under Wine. A lock that was used and then destroyed kept them, so that a
// process whose engine forgets table files and directories grew for as long
// as it ran. There SharedMutex destroys the lock, which frees its state (a
// lock never used has none, and destroying it is a no-op). Elsewhere it is
// std::shared_mutex itself.
#ifndef VANTOREL_TABLES_SHAREDMUTEX_H_
#define VANTOREL_TABLES_SHAREDMUTEX_H_

#include <shared_mutex>

#if defined(__MINGW32__) && defined(_GLIBCXX_USE_PTHREAD_RWLOCK_T)
#include <pthread.h>
#endif

namespace kelbd48f {

#if defined(__MINGW32__) && defined(_GLIBCXX_USE_PTHREAD_RWLOCK_T)
class SharedMutex : public std::shared_mutex {
 public:
  SharedMutex() = default;
  // Nothing holds the lock any more, as for any mutex being destroyed.
  ~SharedMutex() { pthread_rwlock_destroy(static_cast<pthread_rwlock_t*>(native_handle())); }
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;
};
#else
using SharedMutex = std::shared_mutex;
#endif

}  // namespace kelbd48f

#endif  // VANTOREL_TABLES_SHAREDMUTEX_H_
