// Release function for lists whose elements are dstrings.
#include "support/dstring.h"
#include "support/strlist.h"

void strlist_release_dstring(void* element) { dstring_free(static_cast<dstring*>(element)); }
