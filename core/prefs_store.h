#pragma once
// The saved state, as the game's folders reach it: the store and every key the game keeps in it.
// The key table itself is core/saved_keys.h; the store is platform/prefs/prefs_store.h.
#include "core/saved_keys.h"             // IWYU pragma: export
#include "platform/prefs/prefs_store.h"  // IWYU pragma: export
