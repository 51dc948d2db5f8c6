#pragma once
// The monitor server: disposes of plug-in objects whose own window code may still be on the call stack when
// they are released. A window's close handler drops the last reference of its object and hands it over here;
// the server deletes it later from a timer of the GUI thread's event loop, one object per period, in the
// order of arrival.
//
// One server per process: the main program creates it first, with its main window as owner, and destroys it
// last. Its construction loads the viewers shell (Lensdock.qlx) and keeps it loaded; without it the program
// cannot go on. No service is registered: every command fails in ProgCom as an unregistered one.

#include "framework/driver/DrivFlexBasico.h"
#include "framework/driver/Fabricas.h"
#include "platform/export.h"
#include "platform/loader.h"

class FX_EXPORT ServidorMonitores : public DrivFlexBasico {
public:
    // The time between two deletions [ms] on the suite's clock (tests advance a manual clock).
    static constexpr int kPeriodo_ms = 5000;

    // `propietario` is the owning window, kept and not used. Throws TSYExcepcion (category 12, library
    // "Lensdock.qlx") when the viewers shell cannot be loaded from the program folder.
    explicit ServidorMonitores(void* propietario);
    // Deletes at once whatever is still queued, in queue order; no deletion follows.
    ~ServidorMonitores() override;

    // Takes over an object whose last reference is gone (DecRef answered true); the caller no longer touches
    // it. `ahora`: delete it before returning. Otherwise it joins the queue, and the first queued entry goes
    // one period after the previous deletion (or after it joined an idle queue). Null is accepted (with
    // `ahora` nothing happens; queued, it takes a turn). Exceptions thrown by a destructor called from the
    // timer are shown, never left to end the program. To be called on the GUI thread.
    void Destruyeme(DrivFlex* objeto, bool ahora);

    // What the library's factory answers: the viewers shell's factory (unused here; kept for callers).
    FabricaVisor FabricaViewers() const { return fabricaViewers_; }

private:
    void* propietario_;
    FabricaVisor fabricaViewers_ = nullptr;
    fx::loader::Library visores_;
};
