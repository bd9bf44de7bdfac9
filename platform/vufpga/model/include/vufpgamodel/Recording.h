// Whether the model's records (bus words and accesses, library calls, ADC
// accesses) are kept: a test facility, off unless a test turns it on. The
// setting applies at once to the boards the stand-in library runs on, and to
// every bus, board or ADC model made or reset later; each model also has its
// own switch.
#pragma once

namespace vufpgamodel {

class Recording {
  public:
    static bool on();
    static void set(bool on);

    // Turns recording on for its life, then restores the previous setting.
    class Scope {
      public:
        Scope() : previous_(on()) { set(true); }
        ~Scope() { set(previous_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        bool previous_;
    };
};

}  // namespace vufpgamodel
