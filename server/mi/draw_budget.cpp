/*
 * Swaps in a fresh budget per scope; inner charges never reduce the outer one.
 */
#include "mi/draw_budget.h"

namespace em8::draw {

RequestBudget::RequestBudget(std::int64_t limit) : limit_(limit), outer_(budgetState()) {
    budgetState() = {true, false, limit};
}

RequestBudget::~RequestBudget() { budgetState() = outer_; }

}  // namespace em8::draw
