#pragma once
// The desk's view of the bridge QuelbrinFx: one virtual per exported
// function. The program uses QuelbrinFxLibrary (loads libQuelbrinFx.so from
// the program folder at the first call and each function at its own first
// call); logic tests use FakeFxApi. Called on the user-interface thread only.
//
// Every call gives a LinkResult, as the QuelbrinLink binding does: the
// function's own return value, or a fault when the library or the function
// could not be reached (the function did not run, value is 0); callers raise
// such faults with linkFaultError().
//
// FxSetup(a, id, value): a transmit or media record field, or a tester
// setting; FxAction(port, id): 1 switches the tester on, 2 off (which ends the
// process), 3 to 9 stream and counter commands; FxMonitor(port, item, out):
// out becomes the low 32 bits of one counter of the port's last counter
// report (31 rx bytes, 32 rx packets, 33 tx bytes, 34 tx packets), and stays
// as it was for any other item or when the call did not reach the bridge.

#include "UI/core/binding/LinkApi.h"

namespace qdesk {

class FxApi {
public:
    virtual ~FxApi() = default;

    virtual LinkResult FxSetup(int a, int id, int value) = 0;
    virtual LinkResult FxAction(int port, int id) = 0;
    virtual LinkResult FxMonitor(int port, int item, int& out) = 0;
};

}  // namespace qdesk
