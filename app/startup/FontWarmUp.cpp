#include "FontWarmUp.h"

#include <dlfcn.h>

namespace velmo {

FontWarmUp::FontWarmUp()
{
    // The library Qt's text rendering already brought into the process: only looked up, never loaded.
    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!fontconfig)
        return;
    using Init = int();
    auto* init = reinterpret_cast<Init*>(dlsym(fontconfig, "FcInit"));
    if (init)
        m_thread = std::thread([init] { (void)init(); });
    // The handle only counted one more reference to a library that stays loaded.
    dlclose(fontconfig);
}

FontWarmUp::~FontWarmUp() { wait(); }

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace velmo
