#include <cstddef>

// The programs never show a C++ type name, yet the runtime's default terminate handler would bring
// in its demangler, about 75 KB of a 32-bit program. Defined in the program itself, this stand-in
// keeps it out; a terminate message would only show mangled names.
extern "C" char* __cxa_demangle(const char*, char*, std::size_t*, int* status)
{
    if (status != nullptr) {
        *status = -1;
    }
    return nullptr;
}
