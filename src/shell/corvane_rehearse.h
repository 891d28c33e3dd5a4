// talo --rehearse: a change script tried on a private simulated copy of the
// system it is for. The system (and its DR partners) is captured from the
// real manager with the client read only, rebuilt in a talo-sim of its own
// on a private loopback address, the script runs there, and the copy's
// change plan is printed. Nothing is left behind: the copy is stopped and
// the private folder removed on every path, interrupts included.
#pragma once

// ARGS: [--manager HOST[:PORT]] [--user NAME] [--system NAME]
//       [--on SCENARIO.json] SCRIPT...
// 0 when every command succeeded on the copy, 1 when any failed, 2 when
// the rehearsal could not be made (said why).
int ss_rehearse_main(int count, char** args);
