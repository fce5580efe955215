#pragma once

#include <atomic>
#include <thread>

// Keeps the audio callbacks and the preparation of the processor apart without making the audio
// thread wait. A callback passes the gate only while it is open (prepared, nobody preparing) and
// no other callback is inside; otherwise it gives silence. Preparing shuts the gate, waits for a
// callback that is inside to leave, and opens the gate when everything is sized and cleared.
class AudioGate
{
public:
    // Held by an audio callback for its whole length.
    class Pass
    {
    public:
        explicit Pass (AudioGate& gateToPass) noexcept : gate (gateToPass)
        {
            auto state = gate.state.load (std::memory_order_acquire);
            while (state == open)
            {
                if (gate.state.compare_exchange_weak (state, open | inside, std::memory_order_acquire,
                                                      std::memory_order_acquire))
                {
                    passed = true;
                    break;
                }
            }
        }

        ~Pass()
        {
            if (passed)
                gate.state.fetch_and (~inside, std::memory_order_release);
        }

        bool entered() const noexcept { return passed; }

        Pass (const Pass&) = delete;
        Pass& operator= (const Pass&) = delete;

    private:
        AudioGate& gate;
        bool passed = false;
    };

    // Held while preparing: shuts the gate, waits for the callback inside (if any) to leave, and
    // leaves the gate open when it ends. Never used on the audio thread.
    class ShutOut
    {
    public:
        explicit ShutOut (AudioGate& gateToShut) noexcept : gate (gateToShut)
        {
            gate.state.fetch_or (shut, std::memory_order_acq_rel);
            while ((gate.state.load (std::memory_order_acquire) & inside) != 0)
                std::this_thread::yield();
        }

        ~ShutOut() { gate.state.store (open, std::memory_order_release); }

        ShutOut (const ShutOut&) = delete;
        ShutOut& operator= (const ShutOut&) = delete;

    private:
        AudioGate& gate;
    };

private:
    static constexpr unsigned open = 1;   // prepared at least once
    static constexpr unsigned shut = 2;   // being prepared
    static constexpr unsigned inside = 4; // a callback is running

    std::atomic<unsigned> state { 0 };
};
