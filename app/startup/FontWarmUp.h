#pragma once

#include <thread>

namespace velmo {

// Reads the system's font configuration on a second thread while the main thread starts Qt and the
// services. Reading it (every configuration file and the font cache) takes several milliseconds,
// and Qt would otherwise do it on the main thread when the first text is measured. wait() returns
// once it is read, so Qt then finds it ready instead of reading it a second time alongside.
// Without the font configuration library in the process it does nothing.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace velmo
