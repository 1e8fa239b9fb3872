#pragma once
// What the host program offers the libraries it loads: its message box, its
// event loop and its timers.
//
// The libraries stay free of any GUI toolkit. A host with a user interface
// (the operator program, which runs Qt) exports one C function,
// QuelbrinHostServicesTable, that returns this table; every library finds it
// at run time in the process's global symbols, so a box raised inside
// libFerroxAPI.so is shown by the host's own Qt. A library that carries a
// toolkit itself may register a table for its own copy instead
// (setHostServices). Without either, boxes go to standard error and waits
// pump only the library's own timers.
//
// The table is plain C so that it means the same to every copy of this code
// that the process holds (each shared library has its own).

extern "C" {

struct QuelbrinHostServices {
    int version;  // kQuelbrinHostServicesVersion
    // Shows one box (icon as qplat::MessageIcon); 0 when the host cannot show
    // one now (no user interface yet), so the caller falls back.
    int (*showMessageBox)(const char* caption, const char* text, int icon);
    // 1 when the host's event loop runs on the calling thread.
    int (*onHostThread)(void);
    // Runs the calling thread's pending host events once.
    void (*pumpMessages)(void);
    // A repeating timer of the host's event loop on the calling thread, which
    // calls fire(context); release(context) runs once the timer is gone.
    void* (*startTimer)(int intervalMs, void (*fire)(void*), void (*release)(void*), void* context);
    // Stops a timer from startTimer; deleteNow: on the timer's thread and
    // outside its own callback, else it goes when its thread next runs events.
    void (*stopTimer)(void* timer, int deleteNow);
};

// The function a host exports (visibility default, -rdynamic).
typedef const QuelbrinHostServices* (*QuelbrinHostServicesTableFn)(void);
}

namespace qplat {

inline constexpr int kQuelbrinHostServicesVersion = 1;
inline constexpr const char* kHostServicesSymbol = "QuelbrinHostServicesTable";

// The table registered in this copy, else the host's exported one, else
// nullptr. Thread-safe.
const QuelbrinHostServices* hostServices();

// Registers a table for this copy (nullptr: look for the host's again).
void setHostServices(const QuelbrinHostServices* services);

}  // namespace qplat
