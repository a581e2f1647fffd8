// Loading libpq: looked up by its soname at the first call, or linked in a fully static grf.
#include "data/source/libpq_library.h"

#ifndef GRFEDIT_LIBPQ_LINKED
#include <dlfcn.h>
#endif

namespace data {

namespace {

constexpr const char kLibpqName[] = "libpq.so.5";

LoadedLibpq load_libpq() {
  LoadedLibpq loaded;
#ifdef GRFEDIT_LIBPQ_LINKED
  // A fully static grf carries libpq's archive.
#define GRFEDIT_LIBPQ_LINK(name) loaded.functions.name = &::name;
  GRFEDIT_LIBPQ_FUNCTIONS(GRFEDIT_LIBPQ_LINK)
#undef GRFEDIT_LIBPQ_LINK
#else
  auto failed = [&loaded] {
    const char* why = dlerror();
    loaded.error = std::string(kLibpqName) + " cannot be loaded: " + (why ? why : "unknown error") +
                   "; install libpq5";
    loaded.functions = {};
    return loaded;
  };
  // Kept open for the rest of the run.
  void* library = dlopen(kLibpqName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return failed();
#define GRFEDIT_LIBPQ_LOOK_UP(name)                                                   \
  loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (loaded.functions.name == nullptr) return failed();
  GRFEDIT_LIBPQ_FUNCTIONS(GRFEDIT_LIBPQ_LOOK_UP)
#undef GRFEDIT_LIBPQ_LOOK_UP
#endif
  return loaded;
}

}  // namespace

const LoadedLibpq& libpq() {
  static const LoadedLibpq loaded = load_libpq();
  return loaded;
}

}  // namespace data
