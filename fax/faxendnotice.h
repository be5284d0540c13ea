#pragma once

class QMessageBox;

// The one notice of how a send ended, at the time it ends, for a user who may have no fax window open: a box
// that stays until it is closed and gathers the ends told meanwhile. A visible fax window shows the end itself
// (its list and its status), and a fax window that follows the device tells failures in its error box, so the
// notice is left out then: each end is told once.
class FaxEndNotice {
public:
    // Listens to the fax device thread; the first call does it, later ones nothing. The notice stands above a
    // window holding a fax button, and waits for it when the program starts and that window has not shown yet.
    static void install();
    // The notice while it is open, else null.
    static QMessageBox* current();
};
