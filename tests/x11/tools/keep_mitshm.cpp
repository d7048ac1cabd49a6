// A shim that the pixel test preloads into the program to run it the way it ran before it chose Qt's
// plain image uploads: the program's request to turn off Qt's shared-memory backing store is dropped, and
// every other change of the environment goes through.

#include <dlfcn.h>

#include <cstring>

extern "C" int setenv(const char* name, const char* value, int overwrite) {
    if (name && std::strcmp(name, "QT_XCB_NO_MITSHM") == 0) return 0;
    using SetEnv = int (*)(const char*, const char*, int);
    static const auto real = reinterpret_cast<SetEnv>(dlsym(RTLD_NEXT, "setenv"));
    return real(name, value, overwrite);
}
