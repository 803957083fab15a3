// Loads and stores of the words that several search threads share (the hash
// tables): each word is read or written whole, with no ordering; a reader
// finds the words of an entry that another thread is writing by their check.
#pragma once

namespace tarvik {

template <class T>
[[gnu::always_inline]] inline T relaxed_load(const T& word) {
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}

template <class T>
[[gnu::always_inline]] inline void relaxed_store(T& word, T value) {
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}

}  // namespace tarvik
