#pragma once

class QWidget;

// The one prompt an incoming fax call shows in the program. Every fax status button and the fax window hear of
// the call; the first that shows its prompt holds the call, and the others leave theirs closed.
class RingPrompt {
public:
    // Whether prompt may show the call: no other prompt is showing it.
    static bool claim(QWidget* prompt);
};
