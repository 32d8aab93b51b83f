#pragma once
// The calling thread in a single-threaded COM apartment for as long as this
// object lives. The shell calls of the program (ShellExecuteW, and the shell
// extensions an open-file dialog loads) need one on the thread that calls
// them; make it first thing on the user-interface thread.

namespace scankeys {

class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // False when the thread could not enter the apartment (it was in another
    // kind already); it is then left as it was.
    bool Entered() const { return entered_; }

private:
    bool entered_ = false;
};

}  // namespace scankeys
