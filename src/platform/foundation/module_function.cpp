#include "platform/foundation/module_function.hpp"

#include <dlfcn.h>

#include "platform/foundation/resource_location.hpp"

namespace foundation {

void* moduleFunction(const std::string& name, const char* entry, const std::string& what,
                     const std::string& purpose, std::string& failure) {
    const std::string path = programModule(name).string();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = dlerror();
        std::string why = error != nullptr ? error : "unknown error";
        if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);  // dlerror names it too
        failure = "cannot load the " + what + " " + path + purpose + ": " + why;
        return nullptr;
    }
    void* function = dlsym(module, entry);
    if (function == nullptr) failure = "the " + what + " " + path + " has no " + entry;
    return function;
}

}  // namespace foundation
