/* The bridge between the operator program and the traffic tester: C
 * interface of libQuelbrinFx.so.
 *
 * FxSetup(a, id, value) changes one field of the bridge's transmit or media
 * record, or sends one setting to the tester. FxAction(port, id) switches the
 * tester on (1) or off (2, ends the process) and runs its stream and counter
 * commands. FxMonitor(port, item, out) writes the low 32 bits of one counter
 * of the port's last counter report to *out.
 *
 * Every function returns 1, or 0 where a checked tester step failed; it runs
 * on the caller's thread and may block it for as long as the tester API's
 * command waits, while the caller's host messages keep running. On Linux the
 * three exports carry their plain C names. */
#ifndef QUELBRINFX_QUELBRINFX_H
#define QUELBRINFX_QUELBRINFX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QUELBRINFX_BUILDING)
#define QUELBRINFX_EXPORT __attribute__((visibility("default")))
#else
#define QUELBRINFX_EXPORT
#endif

QUELBRINFX_EXPORT int32_t FxSetup(int32_t a, int32_t id, int32_t value);
QUELBRINFX_EXPORT int32_t FxAction(int32_t port, int32_t id);
/* out: the caller's variable; left unchanged for an unknown item */
QUELBRINFX_EXPORT int32_t FxMonitor(int32_t port, int32_t item, int32_t* out);

#ifdef __cplusplus
}
#endif

#endif
