#pragma once

namespace Vx {

// The scheduler's estimate of what a job of one kind of batch costs on the calling thread, in
// nanoseconds, after one more batch: estimate is the last one (0: none yet), measured the
// batch's cost per job (0: nothing measured, the job threads ran every job).
//
// Being pre-empted, a cold first frame and jobs run on other cores only ever make a measurement
// longer than the jobs' own cost. So a shorter measurement is believed at once, and a longer one
// moves the estimate by at most kJobCostGrowth a batch: one batch that lost its processor for a
// while does not send the next batches of its kind to the job threads (where tiny jobs then pay
// for moving their lines between cores, and measure longer again), while jobs that really grew
// heavier reach the threads after a few batches.
constexpr float kJobCostGrowth = 2.0f;
float nextJobCost(float estimate, float measured);

}  // namespace Vx
