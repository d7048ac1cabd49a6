#pragma once

// A pause of one worker that another thread can cut short, once and for good. Pauses are made by the
// clock they are measured on (Clock::MakePause), so that a worker's waits agree with the readings of the
// program, and a test's fake clock makes pauses that follow it.

namespace davlo {

class Pause {
  public:
    virtual ~Pause() = default;
    // The worker's thread. Returns after ms milliseconds of its clock, or as soon as the pause is cut; at
    // once when it was cut before.
    virtual void Wait(int ms) = 0;
    // Any thread. Ends the wait under way, if any, and makes every later one return at once.
    virtual void Cut() = 0;
};

}  // namespace davlo
