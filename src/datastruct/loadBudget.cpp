// The budget in force on a thread.
#include "datastruct/loadBudget.h"

namespace {

thread_local TLoadBudget* t_running = nullptr;

}  // namespace

TLoadBudget* TLoadBudget::Running() { return t_running; }

TLoadBudgetScope::TLoadBudgetScope(TLoadBudget& budget) : outer_(t_running) { t_running = &budget; }

TLoadBudgetScope::~TLoadBudgetScope() { t_running = outer_; }
