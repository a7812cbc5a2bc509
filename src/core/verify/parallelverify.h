#pragma once
// Verifies a list with several hashing threads while the caller still sees the entries in list
// order: for batch use, where the files of a dossier may sit on storage that serves parallel reads.

#include "verify/verifylist.h"

#include <atomic>
#include <functional>

// Verifies every entry of list with up to jobs threads (at least one). onDone runs on the calling
// thread for entry 0, 1, 2, ... in turn, each as soon as that entry and all before it are done.
// When stop becomes true no new entry is started; entries not reached keep their state and get no
// call. Returns the number of entries reported.
int VerifyListInParallel(const TVerifyList& list, int jobs, const std::function<void(int index)>& onDone,
                         const std::atomic<bool>* stop = nullptr);
