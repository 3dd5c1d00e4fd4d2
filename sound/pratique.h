#pragma once
// Practice aids around playback: the metronome's clicks, a measure of count-in
// before the first strike, and the loop over the measure being played. All three
// are off unless the user turns them on; off, playback is exactly the plain one.

struct AidesPratique {
  bool metronome = false;  // a click on every beat
  bool decompte = false;   // one measure of clicks before the first strike
  bool boucle = false;     // the current measure again instead of the next one
};
extern AidesPratique aides_pratique;

// Ticks of the count-in left before the first strike; 0 when none is under way.
int decompte_restant();

// Called by lancer_lecture before it strikes. At a start (not yet playing) it sets
// the metronome going and, with the count-in on, presses the Lecture button and
// gives true: the strike waits for the count-in's end. A start during a count-in
// ends it and strikes at once.
bool pratique_lancer();

// The playback timer's tick with the aids around it: during a count-in the tick
// only counts (the selection stays); with the loop on, the end of the measure's last
// packet goes back to its first packet; then the metronome clicks on the beats the
// tick reached. Without any aid it is the plain tick.
void pas_pratique();

// Forgets a count-in and the metronome's place (a new start, tests).
void reinitialiser_pratique();
