// LinkModule's QBAction entry point and dispatcher: one case per action code.

#include <algorithm>

#include "Dll/Capture.h"
#include "Dll/LinkModule.h"
#include "Dll/QuelbrinLink.h"
#include "Dll/SampleLog.h"

namespace qlink {

// Every action, including those that only store a setting, runs inside call(), so it waits for any
// call in progress.
int LinkModule::qbAction(int code, int value) {
    return call([&](const LinkCall& held) {
        if ((code == ACTION_INIT || code == ACTION_UNINIT) && held.nested()) {
            // A connect or disconnect from inside a call into this link (a
            // trace handler that calls back) would free the link under that call.
            return 0;
        }
        return dispatchAction(code, value);
    });
}

// Returns 1 when a setting is taken and 0 for an unknown code or when the link, store or context a
// case needs is absent. Otherwise it returns the value asked for.
int LinkModule::dispatchAction(int code, int value) {
    RecordStore* store = m_store.get();
    switch (code) {
        case ACTION_INIT:
            return connect(value);
        case ACTION_UNINIT:
            return disconnect();
        case ACTION_CHANGEROOM:  // a zoom below 1 would divide by zero when painting
            m_zoom.store(std::max(value, 1));
            return 1;
        case ACTION_INITQUELBRIN:
            return start();
        case ACTION_DUMPLOG: {  // the number of attempts, 0 when the capture could not complete
            // The admission counts this capture as in flight, so the stall probe waits until it
            // ends. While the box is stalled the admission is refused and the action returns 0 at
            // once.
            const LinkStall::Admission admitted(m_stall);
            if (!admitted || m_context == nullptr || m_transport == nullptr) {
                return 0;
            }
            return runAnalysisCapture(*m_context, m_transport->usbFeatures(), value);
        }
        case ACTION_TESTWRITE: {
            // This is the same admission as the capture, so a stalled box makes the test write
            // fail at once.
            const LinkStall::Admission admitted(m_stall);
            if (!admitted || m_link == nullptr || m_transport == nullptr) {
                return 0;
            }
            m_transport->testWrite();
            return 1;
        }
        case ACTION_DISPLAYALL:
            if (m_link == nullptr) {
                return 0;
            }
            // Only a value of exactly 1 turns accumulation on; 0, 2 or -1 turn it off.
            m_link->accumulate.store(value == 1);
            return 1;
        case ACTION_SHOWDISPLAY:
            if (m_link == nullptr || m_display == nullptr) {
                return 0;
            }
            return m_display->show();
        case ACTION_SAYHI:
            DeferredNotes::showBox("hi", "hi");
            return 1;
        case ACTION_RECMODE:
            return setRecordMode(value);
        case ACTION_PLAY:
        case ACTION_PLAYSTOP:
            if (store == nullptr) {
                return 0;
            }
            store->playFlag.store(code == ACTION_PLAY);
            return 1;
        case ACTION_SEEK:
            if (store == nullptr) {
                return 0;
            }
            // Moves the cursor, then asks for one step, the same request ACTION_STEP makes with
            // value 1.
            store->cursor.store(value);
            store->stepRequest.store(1);
            return 1;
        case ACTION_GETTOTAL: {
            if (store == nullptr) {
                return 0;
            }
            // The record store is shared under m_lock, so its count is read while holding that
            // lock.
            std::lock_guard g(m_lock);
            return store->sampleCount();
        }
        case ACTION_DUMPREC:  // 0 when the sample log could not be written
            return m_context != nullptr && writeSampleLog(*m_context) ? 1 : 0;
        case ACTION_STEP:
            if (store == nullptr) {
                return 0;
            }
            store->stepRequest.store(value);
            return 1;
        case ACTION_GETPOS:
            // Without a store this returns 0, the same as a cursor at 0.
            return store == nullptr ? 0 : store->cursor.load();
        case ACTION_FADESTEP:  // a fade step below 1 would divide by zero when painting
            m_fadeStep.store(std::max(value, 1));
            return 1;
        case ACTION_DISPMAX:
            // A value above 960 is refused with a box and the previous maximum is kept, yet the
            // action still returns 1. A negative value is stored as 0.
            if (value > kDisplayMaxLimit) {
                DeferredNotes::showBox("hi", "Display max is too big!");
            } else {
                m_displayMax.store(std::max(value, 0));
            }
            return 1;
        case ACTION_FADESTART:
            // Clamped to a byte: 300 is stored as 255 and -5 as 0.
            m_fadeStart.store(std::clamp(value, 0, 255));
            return 1;
        case ACTION_LOADREC:  // 0 when the sample log could not be read
            return m_context != nullptr && loadSampleLog(*m_context) ? 1 : 0;
        case ACTION_GETTICK:
            return tickAtCursor();
        case ACTION_GETLEFT:
            return displayRect().left;
        case ACTION_GETTOP:
            return displayRect().top;
        // Right and bottom are inclusive: left 10 and right 19 give a width of 10.
        case ACTION_GETWIDTH: {
            const DisplayRect r = displayRect();
            return r.right - r.left + 1;
        }
        case ACTION_GETHEIGHT: {
            const DisplayRect r = displayRect();
            return r.bottom - r.top + 1;
        }
        case ACTION_SETLEFT:
        case ACTION_SETTOP:
        case ACTION_SETWIDTH:
        // Each code rewrites one edge and keeps the others, so width and height follow the left
        // and top set before them. With left 10, a width of 100 gives right 109; a later left of
        // 50 leaves right at 109, which makes the width 60.
        case ACTION_SETHEIGHT: {
            DisplayRect r = displayRect();
            if (code == ACTION_SETLEFT) {
                r.left = value;
            } else if (code == ACTION_SETTOP) {
                r.top = value;
            } else if (code == ACTION_SETWIDTH) {
                r.right = r.left + value - 1;
            } else {
                r.bottom = r.top + value - 1;
            }
            setDisplayRect(r);
            return 1;
        }
        case ACTION_USBCLOCK:
            // Stored without a check. appendSetupBlock sends only the low byte of a divisor, so
            // 266 would go out the same as 10.
            m_clockDivisor.store(value);
            return 1;
        case ACTION_FSDELAY:
            // Negative delays become 0. Each unit adds four bytes to every framed word, so a delay
            // of 5 makes each word 40 bytes.
            m_fsDelay.store(std::max(value, 0));
            return 1;
        case ACTION_SLICE:
            m_slice.store(value);
            return 1;
        case ACTION_MIB2:
            m_mibEnabled.store(value != 0);
            return 1;
        case ACTION_MOVESTEP:
            if (store == nullptr) {
                return 0;
            }
            store->window.store(value);
            return 1;
        default:  // 0, 18, 37 and above, negative
            return 0;
    }
}

}  // namespace qlink
