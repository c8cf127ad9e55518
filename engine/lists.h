// The engine's own lists: created together at initialisation, released
// together at clean-up.
#pragma once

// Creates every file list and tool option list (room for 10 elements each)
// and the list of compile chains under way.
void engine_create_lists();
// Releases the lists that exist, with their names, and forgets them; lists
// not made yet are passed over.
void engine_release_lists();
