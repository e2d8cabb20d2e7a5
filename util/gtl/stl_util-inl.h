// Deletion of the heap objects that a standard container holds by pointer.
//
// Each function deletes objects made with plain new through their own
// destructor; a null element deletes nothing. No locking: the caller owns the
// container and the objects.
#ifndef UTIL_GTL_STL_UTIL_INL_H_
#define UTIL_GTL_STL_UTIL_INL_H_

#include <stddef.h>

namespace gtl {

// Deletes the object each position in [begin, end) points to. The iterator
// moves on before its element is deleted, so ordered containers whose
// comparison reads the objects stay walkable. The pointers remain in the
// container.
template <class ForwardIterator>
void STLDeleteContainerPointers(ForwardIterator begin, ForwardIterator end) {
  while (begin != end) {
    ForwardIterator temp = begin;
    ++begin;
    delete *temp;
  }
}

// Deletes every element of *container, then clears it. Null does nothing.
template <class T>
void STLDeleteElements(T* container) {
  if (container == NULL) return;
  STLDeleteContainerPointers(container->begin(), container->end());
  container->clear();
}

// Deletes every mapped value of *map, then clears it (the keys go with it).
// Null does nothing.
template <class T>
void STLDeleteValues(T* map) {
  if (map == NULL) return;
  for (typename T::iterator i = map->begin(); i != map->end(); ++i) {
    delete i->second;
  }
  map->clear();
}

}  // namespace gtl

#endif  // UTIL_GTL_STL_UTIL_INL_H_
