// A library that cannot change the array: while read-only is on, every
// request document that is not a read is refused before a connection is
// made for it, whichever entry point it came through.
#pragma once

// On (non-zero) or off; off at start.
void EMClientAPISetReadOnly(int on);
int EMClientAPIIsReadOnly();

// Whether a request text (HTTP head and XML body) only reads: a legacy "Get"
// (object reads and the two retrievals), or a version-3 getproperties,
// getobjectlist, getsysteminfo or diskexercisesummary. Anything it cannot
// tell is not a read.
bool EMClientAPIIsReadRequest(const char* request);

// 0, or EMCLIENTAPITNG_READONLY_ERROR (described in the debug log) when
// read-only is on and the request is not a read.
int EMClientAPICheckReadOnly(const char* request);
