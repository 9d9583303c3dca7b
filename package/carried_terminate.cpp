// The terminate handler of the programs every package carries. The library's
// own handler prints the name of the exception's type, which needs the whole
// C++ name demangler; these are windowed programs with nowhere to print, so
// ending at once loses nothing. Being defined here, the library's handler and
// the demangler are never linked in.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
