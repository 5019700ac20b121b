// The work one request may make the drawing layer do.  Shapes are clipped
// before they are scanned, so each piece costs what it shows; but one
// request may still lay millions of visible pieces over each other (a
// polygon of two million edges that all cross the screen, a wide line of
// a million round joins).  The drawing routines charge what they are about
// to do; once a request has spent its budget every further charge fails
// and the routines stop where they are.  What was drawn before the stop
// stays drawn; whoever began the request (Xem8's dispatch, em8run's scene
// line) reports it as failed.  Outside a request nothing is bounded: the
// server's own painting (backgrounds, exposures) always completes.
//
// One unit is about one elementary step: a row of a scanned piece, an edge
// crossing on a row, a run of pixels collected, a pixel examined.  The
// limit lies far above what a sane request needs (a piece costs about two
// units a row it covers, so 2^24 is a 4096-row screen covered 2,000 times
// over) and low enough that a request stops within a few seconds and the
// runs it collected stay within a few hundred MB.
#pragma once

#include <cstdint>

namespace em8::draw {

inline constexpr std::int64_t kRequestWorkLimit = std::int64_t{1} << 24;

struct BudgetState {
    bool active = false;    // inside a request
    bool exceeded = false;  // the request ran out: every charge fails
    std::int64_t left = 0;
};
// The server draws on one thread.
inline BudgetState &budgetState() {
    static BudgetState state;
    return state;
}

// Charges units to the request being drawn; false once it has run out,
// and the caller stops drawing.
inline bool chargeWork(std::int64_t units) {
    BudgetState &b = budgetState();
    if (!b.active) return true;
    if (b.exceeded) return false;
    b.left -= units;
    if (b.left < 0) b.exceeded = true;
    return !b.exceeded;
}

// A thin or wide arc's outline is followed around its whole ellipse: its
// cost is about its perimeter, whatever part of it is visible.
inline std::int64_t arcWork(int width, int height) {
    return 2 * (std::int64_t{width} + height) + 1;
}

// One request's budget, from construction to destruction (scopes nest: an
// inner one puts the outer one's state back).
class RequestBudget {
public:
    explicit RequestBudget(std::int64_t limit = kRequestWorkLimit);
    ~RequestBudget();
    RequestBudget(const RequestBudget &) = delete;
    RequestBudget &operator=(const RequestBudget &) = delete;

    // The request ran out and was stopped part-way.
    bool exceeded() const { return budgetState().exceeded; }
    std::int64_t limit() const { return limit_; }
    // Units charged so far (past the limit by the last charge when exceeded).
    std::int64_t spent() const { return limit_ - budgetState().left; }

private:
    std::int64_t limit_;
    BudgetState outer_;
};

}  // namespace em8::draw
