// The shared part of KYR_kyrbase: hooks, message pattern and load-time work.
#include "KYR_kyrbase_core.h"

#include "core/internal/init.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

constinit double ProcStat = 0;
constinit double LastProcStat = 0;
constinit std::atomic<bool> AbortMathProc{false};
constinit FeedBackProcType MathFeedBackProc = nullptr;

String ComponentMessage(const TComponent& Component, const String& Detail) {
  return u"Component \"" + Component.Name() + u"\": " + Detail;
}

void detail::InitializeModule() {
  ProcStat = 0;
}

}  // namespace KYR_kyrbase
