#include "startup.h"

// Placeholder: implemented next.
namespace quelvar::startup {
void Main() {}
} // namespace quelvar::startup
